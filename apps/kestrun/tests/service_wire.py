# The tests' own client of kestrun-service: starting it on loopback in a folder of its own, and
# requests over its wire format (a u32 length, a u16 operation or status, the fields, then the
# rows), the certificate pinned by the fingerprint the service prints.
import hashlib
import re
import socket
import ssl
import struct
import subprocess
import time

# The operations the tests ask.
CREATE_ACCOUNT, SIGN_IN, SEARCH_GAMES, LEADERBOARD, PLAYER_STATS = 2, 3, 12, 21, 22
SET_PRESENCE, FRIENDS, ADD_FRIEND = 30, 31, 32
HOST_GAME, INVITE = 10, 34


class Service:
    def __init__(self, program, home, env):
        self.out_path = home + '/service.out'
        self.out = open(self.out_path, 'w+')
        self.process = subprocess.Popen([program, '--listen', '127.0.0.1:0', '--cost', '10'], stdout=self.out,
                                        stderr=subprocess.STDOUT, env=dict(env, XDG_DATA_HOME=home))
        end = time.time() + 30
        while time.time() < end and not re.search(r'fingerprint [0-9a-f]{64}', self.said()):
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        said = self.said()
        address = re.search(r'serving on (127\.0\.0\.1:\d+)', said)
        fingerprint = re.search(r'fingerprint ([0-9a-f]{64})', said)
        if not address or not fingerprint:
            self.stop()
            raise RuntimeError('the service did not start: ' + said)
        self.address, self.fingerprint = address.group(1), fingerprint.group(1)

    def said(self):
        self.out.flush()
        return open(self.out_path).read()

    def settings(self):
        """The game's online settings naming this service, its certificate pinned."""
        return '# the test\'s own service\nservice = %s\nfingerprint = %s\n' % (self.address, self.fingerprint)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()

    def calls(self, calls):
        """Each (operation, fields) in turn on one connection, the session's token passed on;
        the answers' (status, fields, rows)."""
        host, port = self.address.split(':')
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        answers = []
        with socket.create_connection((host, int(port)), 10) as raw, context.wrap_socket(raw) as conn:
            if hashlib.sha256(conn.getpeercert(binary_form=True)).hexdigest() != self.fingerprint:
                raise RuntimeError('the service shows another certificate')

            def read(n):
                data = b''
                while len(data) < n:
                    more = conn.recv(n - len(data))
                    if not more:
                        raise RuntimeError('the service closed the connection')
                    data += more
                return data

            def fields_at(data, at):
                count = struct.unpack_from('<H', data, at)[0]
                at += 2
                got = {}
                for _ in range(count):
                    k = data[at + 1:at + 1 + data[at]].decode()
                    at += 1 + data[at]
                    n = struct.unpack_from('<H', data, at)[0]
                    got[k] = data[at + 2:at + 2 + n].decode()
                    at += 2 + n
                return got, at

            token = ''
            for op, fields in calls:
                fields = list(fields) + ([('token', token)] if token else [])
                body = struct.pack('<HH', op, len(fields))
                for k, v in fields:
                    body += struct.pack('<B', len(k)) + k.encode() + struct.pack('<H', len(v.encode())) + v.encode()
                body += struct.pack('<H', 0)
                conn.sendall(struct.pack('<I', len(body)) + body)
                data = read(struct.unpack('<I', read(4))[0])
                status = struct.unpack_from('<H', data, 0)[0]
                got, at = fields_at(data, 2)
                rows = []
                count = struct.unpack_from('<H', data, at)[0]
                at += 2
                for _ in range(count):
                    row, at = fields_at(data, at)
                    rows.append(row)
                token = got.get('token', token)
                answers.append((status, got, rows))
        return answers

// The online service's wire format, shared by the service and the game's client.
//
// Over one TCP connection the client sends requests and the service answers each, in order.
// Every message is one frame: a u32 length (little-endian) and that many bytes of body. A body
// is a u16 operation (or, in an answer, a status), a u16 count of fields, the fields, a u16
// count of rows and the rows, each row a u16 count of fields and its fields. A field is a u8
// key length, the key (ASCII letters, digits and '_'), a u16 value length and the value bytes.
// Every count and length has a bound below; a reader refuses a body that breaks any of them,
// that repeats a key within one field list or that has bytes left over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace online {

inline constexpr std::size_t MaxFrameBytes = 256 * 1024;
inline constexpr std::size_t MaxKeyBytes = 32;
inline constexpr std::size_t MaxValueBytes = 4096;
inline constexpr std::size_t MaxFields = 64;
inline constexpr std::size_t MaxRows = 500;
inline constexpr std::size_t FrameHeaderBytes = 4;

enum class Op : std::uint16_t {
    Availability = 1,
    CreateAccount = 2,
    SignIn = 3,
    SignOut = 4,
    HostGame = 10, // registers or refreshes a hosted game (a heartbeat)
    StopHosting = 11,
    SearchGames = 12,
    ReportRace = 20,
    Leaderboard = 21,
    PlayerStats = 22,
    SetPresence = 30,
    Friends = 31,
    AddFriend = 32,
    RemoveFriend = 33,
    Invite = 34,           // a friend asked to join the game the inviter hosts
    Invitations = 35,      // the invitations to and from the account, still fresh
    AnswerInvitation = 36, // an invitation between the account and a player, either way, gone
    HttpGet = 40,
    HttpPost = 41,
};

enum class Status : std::uint16_t {
    Ok = 0,
    Unavailable = 1, // the service cannot be reached (never sent: the client's own)
    BadRequest = 2,
    Unauthorized = 3, // unknown account, wrong password or a session that is not valid
    Exists = 4,
    NotFound = 5,
    RateLimited = 6,
    ServerError = 7,
};

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Message {
    std::uint16_t code = 0; // the operation of a request, the status of an answer
    Fields fields;
    std::vector<Fields> rows;

    const std::string* find(std::string_view key) const;
    std::string get(std::string_view key) const; // "" when missing
    void set(std::string key, std::string value);
};

const std::string* findField(const Fields& fields, std::string_view key);

// The body of a frame; empty when the message breaks a bound (the writer keeps them too).
std::vector<std::uint8_t> encodeBody(const Message& m);
// The frame: header and body; empty when the message breaks a bound.
std::vector<std::uint8_t> encodeFrame(const Message& m);
bool decodeBody(const std::uint8_t* data, std::size_t size, Message& out);

// Reads the frame header at the front of a buffer: the body length, nullopt when fewer than
// four bytes wait, and 0 with `tooLarge` set for a length above the bound.
std::optional<std::size_t> frameBodyLength(const std::uint8_t* data, std::size_t size, bool& tooLarge);

// A whole decimal integer in range, or nullopt.
std::optional<std::int64_t> parseInt(std::string_view text, std::int64_t min, std::int64_t max);

} // namespace online

// A client of the X server that destroys the top-level windows of a process, as a desktop's
// "close" of an unresponsive program or `xdotool windowclose` would, for the window tests.
//   destroy_window <pid>   ends with 0 once it destroyed at least one window, else 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

long windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && items == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: destroy_window <pid>\n");
        return 1;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "destroy_window: no display\n");
        return 1;
    }
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int destroyed = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            if (windowPid(display, children[i], pidAtom) == pid) {
                XDestroyWindow(display, children[i]);
                ++destroyed;
            }
        if (children) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("destroyed %d window(s) of process %ld\n", destroyed, pid);
    return destroyed > 0 ? 0 : 1;
}

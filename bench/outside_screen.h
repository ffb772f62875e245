#pragma once
// A program's windows seen from another process, as a person meets them:
// keys go in through the X server (XTest), and what the program draws is
// read back from the server's screen (the Damage extension says when a
// window was drawn, a shared-memory image says what it shows).
//
// When a key's drawing ends (WaitUntilStill): after the key, each drawing
// of the watched window that the server reports is followed by a picture
// of the window. Once the window has not been drawn for the quiet time and
// shows what the key should lead to (a program held up longer than the
// quiet time is waited for), that picture is the key's result; the key's
// drawing ended at the first report after which the window kept showing
// exactly that picture. A later drawing that changes nothing a person sees
// does not move the end; one that changes a pixel does. The end is when the
// driver received the server's report; a drawing made while a picture was
// being taken counts from the report before it, so the end may come early
// by at most one picture (a fraction of a millisecond).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv::bench {

class TOutsideScreen {
 public:
  using Clock = std::chrono::steady_clock;

  struct TWindow {
    Window Id = 0;
    std::string Title;
    int X = 0, Y = 0, Width = 0, Height = 0;
  };

  // What the watched window showed once still, and since when.
  struct TStill {
    std::vector<uint32_t> Picture;  // Width x Height pixels, rows top down
    Clock::time_point Shown;        // the key's drawing ended here
  };

  explicit TOutsideScreen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot open the display " + display);
    // A failed request is answered by its call's result, not by the
    // library's default of ending this process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int event, error, major, minor;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
      throw std::runtime_error("the X server has no XTest");
    if (!XDamageQueryExtension(display_, &damageEvent_, &error))
      throw std::runtime_error("the X server has no Damage extension");
    if (!XShmQueryExtension(display_)) throw std::runtime_error("the X server has no shared-memory images");
  }
  ~TOutsideScreen() {
    FreeImage();
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
  }
  TOutsideScreen(const TOutsideScreen&) = delete;
  TOutsideScreen& operator=(const TOutsideScreen&) = delete;

  // The mapped top-level windows of process pid, as the server knows them.
  std::vector<TWindow> WindowsOf(pid_t pid) {
    std::vector<TWindow> found;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
      const std::string owner = Property(children[i], pidAtom, XA_CARDINAL);
      if (owner.size() < sizeof(long) || *reinterpret_cast<const long*>(owner.data()) != pid) continue;
      found.push_back({children[i], Property(children[i], nameAtom, utf8), a.x, a.y, a.width, a.height});
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // From now on the keys go to window w, above the others, and its
  // drawings are watched.
  void Watch(const TWindow& w) {
    FreeImage();
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    watched_ = w;
    XRaiseWindow(display_, w.Id);
    XSetInputFocus(display_, w.Id, RevertToParent, CurrentTime);
    XSelectInput(display_, w.Id, StructureNotifyMask);
    damage_ = XDamageCreate(display_, w.Id, XDamageReportRawRectangles);
    MakeImage();
  }

  // A key pressed and let go, as a person types it.
  void Key(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  // Waits until the watched window has not been drawn for `quiet` and
  // shows a picture that `shows` accepts (a program held up longer than
  // the quiet time is waited for); nothing when that did not come within
  // `limit`.
  std::optional<TStill> WaitUntilStill(Clock::duration quiet, Clock::duration limit,
                                       const std::function<bool(const std::vector<uint32_t>&)>& shows) {
    struct TSeen {
      Clock::time_point At;
      size_t Hash;
    };
    std::vector<TSeen> seen;
    TStill still;
    const Clock::time_point start = Clock::now();
    Clock::time_point quietFrom = start;
    for (;;) {
      if (Clock::now() - start > limit) return std::nullopt;
      if (XPending(display_) == 0) {
        const auto left = quiet - (Clock::now() - quietFrom);
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        if (ms <= 0 || ::poll(&fd, 1, ms) == 0) {
          still.Picture = Take();
          if (shows(still.Picture)) break;
          quietFrom = Clock::now();
          continue;
        }
        if (XPending(display_) == 0) continue;
      }
      const Clock::time_point at = Clock::now();
      int drawings = 0;
      bool resized = false;
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == damageEvent_ + XDamageNotify) ++drawings;
        if (e.type == ConfigureNotify && e.xconfigure.window == watched_.Id &&
            (e.xconfigure.width != watched_.Width || e.xconfigure.height != watched_.Height)) {
          watched_.Width = e.xconfigure.width;
          watched_.Height = e.xconfigure.height;
          resized = true;
        }
      }
      if (resized) MakeImage();
      if (drawings == 0) continue;
      seen.push_back({at, Hash(Take())});
      quietFrom = Clock::now();
    }
    const size_t last = Hash(still.Picture);
    still.Shown = seen.empty() ? start : seen.back().At;
    for (size_t i = seen.size(); i > 0 && seen[i - 1].Hash == last; --i) still.Shown = seen[i - 1].At;
    return still;
  }

  const TWindow& Watched() const { return watched_; }

 private:
  // The shared image the window is read into, of its size.
  void MakeImage() {
    FreeImage();
    XWindowAttributes a;
    XGetWindowAttributes(display_, watched_.Id, &a);
    watched_.Width = a.width;
    watched_.Height = a.height;
    image_ = XShmCreateImage(display_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                             static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
    if (image_ == nullptr || image_->bits_per_pixel != 32)
      throw std::runtime_error("cannot read the window as 32-bit pixels");
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    // Gone with the last of the two processes that hold it.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }

  std::vector<uint32_t> Take() {
    if (!XShmGetImage(display_, watched_.Id, image_, 0, 0, AllPlanes))
      throw std::runtime_error("cannot read the window \"" + watched_.Title + "\" from the screen");
    std::vector<uint32_t> pixels(static_cast<size_t>(watched_.Width) * watched_.Height);
    for (int y = 0; y < watched_.Height; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y) * watched_.Width], image_->data + y * image_->bytes_per_line,
                  static_cast<size_t>(watched_.Width) * 4);
    return pixels;
  }
  static size_t Hash(const std::vector<uint32_t>& pixels) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof pixels[0]));
  }

  std::string Property(Window w, Atom name, Atom type) {
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display_, w, name, 0, 1024, False, type, &actual, &format, &items, &after, &data) ==
            Success &&
        data != nullptr) {
      const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
      value.assign(reinterpret_cast<const char*>(data), items * unit);
    }
    if (data != nullptr) XFree(data);
    return value;
  }

  void FreeImage() {
    if (image_ == nullptr) return;
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;  // not the library's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  Display* display_;
  int damageEvent_ = 0;
  Damage damage_ = 0;
  TWindow watched_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
};

}  // namespace kv::bench

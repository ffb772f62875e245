#pragma once
// A program's windows seen from another process, as a person meets them:
// keys go in through the X server (XTest), and what the program draws is
// read back from the server's screen (the Damage extension says when and
// where a window was drawn, a shared-memory image says what it shows).
//
// When a key's drawing ends (WaitUntilStill): this side keeps a copy of the
// watched window's pixels. Each batch of drawings the server reports is
// followed at once by a read of the smallest rectangle holding the areas
// drawn, copied into that copy; a report after which a pixel differs
// "changed" the window. Once the window has not been drawn for the quiet
// time, the whole window is read again (a pixel that differs from the copy
// counts as a change at that moment) and it must show what the key should
// lead to (a program held up longer than the quiet time is waited for:
// partial drawings and pictures it does not accept are waited past). The
// key's drawing ended at the last report that changed a pixel: the next
// question fully drawn, not the first pixel of it, and a later drawing that
// changes nothing a person sees does not move the end. The time of a report
// is when this side received it; a drawing made while an area was being
// read counts from the report before it, so the end may come early by at
// most one read of the areas drawn (a small fraction of a millisecond).
// Only the areas drawn are read while the program draws, so that this side
// takes as little as it can of the server's and the machine's time meanwhile.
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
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
    picture_ = Take();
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
    const Clock::time_point start = Clock::now();
    Clock::time_point quietFrom = start, changed = start;
    for (;;) {
      if (Clock::now() - start > limit) return std::nullopt;
      if (XPending(display_) == 0) {
        const auto left = quiet - (Clock::now() - quietFrom);
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        if (ms <= 0 || ::poll(&fd, 1, ms) == 0) {
          std::vector<uint32_t> whole = Take();
          if (whole != picture_) {
            changed = Clock::now();
            picture_ = std::move(whole);
          }
          if (shows(picture_)) break;
          quietFrom = Clock::now();
          continue;
        }
        if (XPending(display_) == 0) continue;
      }
      const Clock::time_point at = Clock::now();
      int left = watched_.Width, top = watched_.Height, right = 0, bottom = 0;  // the areas drawn
      bool resized = false;
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == damageEvent_ + XDamageNotify) {
          const XRectangle& a = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
          left = std::max(0, std::min(left, static_cast<int>(a.x)));
          top = std::max(0, std::min(top, static_cast<int>(a.y)));
          right = std::max(right, a.x + static_cast<int>(a.width));
          bottom = std::max(bottom, a.y + static_cast<int>(a.height));
        }
        if (e.type == ConfigureNotify && e.xconfigure.window == watched_.Id &&
            (e.xconfigure.width != watched_.Width || e.xconfigure.height != watched_.Height)) {
          watched_.Width = e.xconfigure.width;
          watched_.Height = e.xconfigure.height;
          resized = true;
        }
      }
      if (resized) {
        MakeImage();
        picture_ = Take();
        changed = at;
      } else if (right > left && bottom > top && ReadArea(left, top, std::min(right, watched_.Width) - left,
                                                           std::min(bottom, watched_.Height) - top)) {
        changed = at;
      }
      quietFrom = Clock::now();
    }
    return TStill{picture_, changed};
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
    visual_ = a.visual;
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
  // Reads the area of the watched window into the copy; true when a pixel
  // changed.
  bool ReadArea(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    XImage* area = XShmCreateImage(display_, visual_, static_cast<unsigned>(image_->depth), ZPixmap, shm_.shmaddr, &shm_,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (area == nullptr) throw std::runtime_error("cannot read an area of the window");
    const bool read = XShmGetImage(display_, watched_.Id, area, x, y, AllPlanes);
    bool changed = false;
    if (read)
      for (int row = 0; row < height; ++row) {
        uint32_t* to = &picture_[static_cast<size_t>(y + row) * watched_.Width + x];
        const char* from = area->data + static_cast<size_t>(row) * area->bytes_per_line;
        if (std::memcmp(to, from, static_cast<size_t>(width) * 4) == 0) continue;
        std::memcpy(to, from, static_cast<size_t>(width) * 4);
        changed = true;
      }
    area->data = nullptr;  // the shared image's
    XDestroyImage(area);
    if (!read) throw std::runtime_error("cannot read the window \"" + watched_.Title + "\" from the screen");
    return changed;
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
  Visual* visual_ = nullptr;
  XShmSegmentInfo shm_{};
  std::vector<uint32_t> picture_;  // the watched window as last read
};

}  // namespace kv::bench

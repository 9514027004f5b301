#include "platform/sdl/X11Present.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/SmoothScale.h"
#include "platform/sdl/FrameConvert.h"
#include "platform/sdl/X11Errors.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib and its shared-memory extension, from the libraries SDL loads itself: the program links
// neither.
struct Xlib {
    decltype(&::XOpenDisplay) openDisplay = nullptr;
    decltype(&::XCloseDisplay) closeDisplay = nullptr;
    decltype(&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&::XCreateGC) createGC = nullptr;
    decltype(&::XFreeGC) freeGC = nullptr;
    decltype(&::XSync) sync = nullptr;
    decltype(&::XFlush) flush = nullptr;
    decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&::XSetForeground) setForeground = nullptr;
    decltype(&::XFillRectangle) fillRectangle = nullptr;
    decltype(&::XCheckTypedEvent) checkTypedEvent = nullptr;
    // To move the window's pixels on the server, where it can be seen whole.
    decltype(&::XCopyArea) copyArea = nullptr;
    decltype(&::XSelectInput) selectInput = nullptr;
    decltype(&::XCheckIfEvent) checkIfEvent = nullptr;
    decltype(&::XShmQueryExtension) shmQueryExtension = nullptr;
    decltype(&::XShmGetEventBase) shmGetEventBase = nullptr;
    decltype(&::XShmCreateImage) shmCreateImage = nullptr;
    decltype(&::XShmAttach) shmAttach = nullptr;
    decltype(&::XShmDetach) shmDetach = nullptr;
    decltype(&::XShmPutImage) shmPutImage = nullptr;
    // For a picture the server scales: a pixmap on our shared memory, and the render extension.
    decltype(&::XFreePixmap) freePixmap = nullptr;
    decltype(&::XShmQueryVersion) shmQueryVersion = nullptr;
    decltype(&::XShmPixmapFormat) shmPixmapFormat = nullptr;
    decltype(&::XShmCreatePixmap) shmCreatePixmap = nullptr;
    decltype(&::XRenderQueryExtension) renderQueryExtension = nullptr;
    decltype(&::XRenderFindVisualFormat) renderFindVisualFormat = nullptr;
    decltype(&::XRenderCreatePicture) renderCreatePicture = nullptr;
    decltype(&::XRenderFreePicture) renderFreePicture = nullptr;
    decltype(&::XRenderSetPictureTransform) renderSetPictureTransform = nullptr;
    decltype(&::XRenderSetPictureFilter) renderSetPictureFilter = nullptr;
    decltype(&::XRenderComposite) renderComposite = nullptr;
    bool render = false;
};

template <typename F>
bool load(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return function != nullptr;
}

const Xlib* xlib() {
    static const Xlib* loaded = [] {
        static Xlib x;
        void* x11 = SDL_LoadObject("libX11.so.6");
        void* xext = SDL_LoadObject("libXext.so.6");
        if (x11 == nullptr || xext == nullptr) return static_cast<const Xlib*>(nullptr);
        bool all = load(x11, "XOpenDisplay", x.openDisplay) &&
                   load(x11, "XCloseDisplay", x.closeDisplay) &&
                   load(x11, "XGetWindowAttributes", x.getWindowAttributes) &&
                   load(x11, "XCreateGC", x.createGC) && load(x11, "XFreeGC", x.freeGC) &&
                   load(x11, "XSync", x.sync) && load(x11, "XFlush", x.flush) &&
                   load(x11, "XSetErrorHandler", x.setErrorHandler) &&
                   load(x11, "XSetForeground", x.setForeground) &&
                   load(x11, "XFillRectangle", x.fillRectangle) &&
                   load(x11, "XCheckTypedEvent", x.checkTypedEvent) &&
                   load(x11, "XCopyArea", x.copyArea) && load(x11, "XSelectInput", x.selectInput) &&
                   load(x11, "XCheckIfEvent", x.checkIfEvent) &&
                   load(xext, "XShmQueryExtension", x.shmQueryExtension) &&
                   load(xext, "XShmGetEventBase", x.shmGetEventBase) &&
                   load(xext, "XShmCreateImage", x.shmCreateImage) &&
                   load(xext, "XShmAttach", x.shmAttach) && load(xext, "XShmDetach", x.shmDetach) &&
                   load(xext, "XShmPutImage", x.shmPutImage);
        if (!all) return static_cast<const Xlib*>(nullptr);
        void* xrender = SDL_LoadObject("libXrender.so.1");
        x.render = xrender != nullptr && load(x11, "XFreePixmap", x.freePixmap) &&
                   load(xext, "XShmQueryVersion", x.shmQueryVersion) &&
                   load(xext, "XShmPixmapFormat", x.shmPixmapFormat) &&
                   load(xext, "XShmCreatePixmap", x.shmCreatePixmap) &&
                   load(xrender, "XRenderQueryExtension", x.renderQueryExtension) &&
                   load(xrender, "XRenderFindVisualFormat", x.renderFindVisualFormat) &&
                   load(xrender, "XRenderCreatePicture", x.renderCreatePicture) &&
                   load(xrender, "XRenderFreePicture", x.renderFreePicture) &&
                   load(xrender, "XRenderSetPictureTransform", x.renderSetPictureTransform) &&
                   load(xrender, "XRenderSetPictureFilter", x.renderSetPictureFilter) &&
                   load(xrender, "XRenderComposite", x.renderComposite);
        return static_cast<const Xlib*>(&x);
    }();
    return loaded;
}

bool attachFailed = false;

int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

uint32_t formatOf(const Visual* visual) {
    if (visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF) {
        return SDL_PIXELFORMAT_RGB888;
    }
    if (visual->red_mask == 0xFF && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF0000) {
        return SDL_PIXELFORMAT_XBGR8888;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

}  // namespace

struct X11Present::Connection {
    const Xlib* x = nullptr;
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    uint32_t format = SDL_PIXELFORMAT_UNKNOWN;
    int completionType = 0;
    // The server may still be reading the image last put: its completion event is not in yet.
    bool putPending = false;
    // Each pixel of the picture shows as a factor x factor block. Where the server scales (a
    // pixmap on the image's memory, drawn into the window through the render extension), the
    // image is the picture's size; else it is factor times as large, widened by our rows.
    int factor = 1;
    bool serverScales = false;
    Pixmap pixmap = 0;
    Picture source = 0;
    Picture target = 0;
    // The server may still be reading the pixmap: drawing it sends no completion.
    bool drawPending = false;
    // At any other size (factor 0) our rows scale the picture smoothly into the image, which is
    // the size of the place it shows at. The places that changed are found in a copy of the
    // picture last shown, held only while the pictures do not change everywhere.
    std::unique_ptr<SmoothScale> smooth;
    std::vector<Colour> lastPicture;
    bool lastHeld = false;

    // The picture handed over, read by the thread alone until it is done with it.
    std::mutex lock;
    std::condition_variable changed;
    bool handedOver = false;
    bool leaving = false;
    const Surface* picture = nullptr;
    FitRect fit;
    int clientWidth = 0;
    int clientHeight = 0;
    bool whole = false;
    bool damageKnown = false;
    std::vector<PixelRect> damage;
    // The picture is the last one moved left by scroll pixels, but inside the damage's places.
    int scroll = 0;
    // Whether the window can be seen whole, as the server last told: only then do its pixels
    // move on the server (a part under another window holds nothing to move).
    bool unobscured = false;
    // A move read from a part that could not be seen: what the screen holds is not the picture.
    bool screenWrong = false;
    // After pixels moved on the server the image holds only the places put since, not the
    // picture the screen shows.
    bool imageBehind = false;
    std::vector<SDL_Rect> places;
    std::thread thread;
    // Pictures without damage that changed nearly everywhere, one after the other (a race's):
    // the next is converted without looking at what it replaces, which only costs there.
    int changedEverywhere = 0;
    uint32_t framesShown = 0;
    static constexpr uint32_t LOOK_AGAIN_EVERY = 64;

    ~Connection() {
        if (thread.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                leaving = true;
            }
            changed.notify_all();
            thread.join();
        }
        if (display == nullptr) return;
        if (source != 0) x->renderFreePicture(display, source);
        if (target != 0) x->renderFreePicture(display, target);
        if (pixmap != 0) x->freePixmap(display, pixmap);
        if (attached) {
            x->shmDetach(display, &shm);
            x->sync(display, False);
        }
        if (image != nullptr) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (shm.shmaddr != nullptr) shmdt(shm.shmaddr);
        if (gc != nullptr) x->freeGC(display, gc);
        x->closeDisplay(display);
    }

    // Before the pixels are written: the server has read the last put. Its completion has
    // nearly always arrived by the next frame, so this seldom waits. The server sends it while
    // it handles the put, before it answers a later sync: none after the sync means the put was
    // refused (a window destroyed from outside), and none will ever come.
    void serverDone() {
        if (drawPending) {
            x->sync(display, False);
            drawPending = false;
        }
        if (!putPending) return;
        XEvent event;
        if (!x->checkTypedEvent(display, completionType, &event)) {
            x->sync(display, False);
            x->checkTypedEvent(display, completionType, &event);
        }
        putPending = false;
    }

    // Whether the picture may have changed anywhere: a race's pictures do, one after the other,
    // and the next is shown whole without looking at what it replaces, which only costs there.
    // Now and then it is looked at again, so a picture that stops changing is seen to. That
    // look reads the image the server reads too, at several times a plain frame's cost: once
    // in 64 frames it is a fraction of a second after a race ends, and a percent of a race.
    bool plainFrame() {
        ++framesShown;
        return !whole && !damageKnown && changedEverywhere >= 2 &&
               framesShown % LOOK_AGAIN_EVERY != 0;
    }

    void countChangedRows() {
        int rows = 0;
        for (const SDL_Rect& r : places) rows += r.h;
        changedEverywhere = rows * 10 >= picture->height * 9 ? changedEverywhere + 1 : 0;
    }

    // The picture's places that differ from the copy of the last one (inside the damage when
    // there is one), the copy brought up to date: one rectangle for each place, over the rows
    // that changed.
    void changedSinceLast() {
        const size_t width = static_cast<size_t>(picture->width);
        auto compare = [&](const PixelRect& place) {
            const int x0 = std::max(place.x, 0);
            const int y0 = std::max(place.y, 0);
            const int x1 =
                static_cast<int>(std::min<int64_t>(int64_t{place.x} + place.w, picture->width));
            const int y1 =
                static_cast<int>(std::min<int64_t>(int64_t{place.y} + place.h, picture->height));
            if (x0 >= x1 || y0 >= y1) return;
            const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(Colour);
            int top = y1;
            int bottom = y0;
            for (int y = y0; y < y1; ++y) {
                const Colour* now = picture->pixels.data() + width * y + x0;
                Colour* last = lastPicture.data() + width * y + x0;
                if (std::memcmp(now, last, bytes) != 0) {
                    std::memcpy(last, now, bytes);
                    top = std::min(top, y);
                    bottom = y + 1;
                }
            }
            if (top < bottom) places.push_back(SDL_Rect{x0, top, x1 - x0, bottom - top});
        };
        if (!damageKnown) {
            compare(PixelRect{0, 0, picture->width, picture->height});
        } else {
            for (const PixelRect& place : damage) compare(place);
        }
    }

    // What the server said about the window since, in its order: whether it can be seen whole
    // now, and whether a move read from a part that could not be seen.
    void noteWindowEvents() {
        auto ours = [](Display*, XEvent* event, XPointer) -> Bool {
            return event->type == VisibilityNotify || event->type == GraphicsExpose ||
                   event->type == NoExpose;
        };
        XEvent event;
        while (x->checkIfEvent(display, &event, ours, nullptr)) {
            if (event.type == VisibilityNotify) {
                unobscured = event.xvisibility.state == VisibilityUnobscured;
            } else if (event.type == GraphicsExpose) {
                unobscured = false;
                screenWrong = true;
            }
        }
    }

    bool movesOnServer() const {
        return scroll > 0 && scroll < picture->width && !whole && unobscured && !screenWrong &&
               smooth == nullptr && factor >= 1;
    }

    // The window's picture moves left on the server, and only the places are converted and put:
    // the image is behind the screen from here on.
    void showMoved() {
        const int f = factor;
        x->copyArea(display, window, window, gc, fit.x + scroll * f, fit.y,
                    static_cast<unsigned>((picture->width - scroll) * f),
                    static_cast<unsigned>(picture->height * f), fit.x, fit.y);
        places.clear();
        convertPlaces(*picture, serverScales ? 1 : f, reinterpret_cast<uint8_t*>(image->data),
                      image->bytes_per_line, format, damage, places);
        for (SDL_Rect& r : places) r = SDL_Rect{r.x * f, r.y * f, r.w * f, r.h * f};
        imageBehind = true;
        put();
    }

    // The places of the picture to scale again, in the picture's pixels.
    void smoothPlaces() {
        const bool plain = plainFrame();
        places.clear();
        const size_t size = picture->pixels.size();
        if (!whole && !plain && lastHeld && lastPicture.size() == size) {
            changedSinceLast();
            if (!damageKnown) countChangedRows();
            return;
        }
        // A whole picture: the copy is taken when the next may be compared with it.
        lastHeld = !plain;
        if (lastHeld) {
            lastPicture.assign(picture->pixels.begin(), picture->pixels.end());
        } else {
            std::vector<Colour>().swap(lastPicture);
        }
        places.assign(1, SDL_Rect{0, 0, picture->width, picture->height});
    }

    void showHandedOver() {
        serverDone();
        noteWindowEvents();
        if (movesOnServer()) {
            showMoved();
            return;
        }
        auto* pixels = reinterpret_cast<uint8_t*>(image->data);
        const int pitch = image->bytes_per_line;
        // Our rows widen the picture where the server does not scale it.
        const int widen = serverScales ? 1 : factor;
        const bool swap = format == SDL_PIXELFORMAT_RGB888;
        if (smooth != nullptr) {
            smoothPlaces();
            for (SDL_Rect& r : places) {
                const PixelRect scaled = smooth->covering(PixelRect{r.x, r.y, r.w, r.h});
                smooth->scale(picture->pixels.data(), picture->width,
                              reinterpret_cast<uint32_t*>(pixels), pitch / 4, scaled, swap);
                r = SDL_Rect{scaled.x, scaled.y, scaled.w, scaled.h};
            }
            put();
            return;
        }
        const bool plain = plainFrame();
        places.clear();
        bool inPlace = !whole && !plain && !imageBehind && !screenWrong;
        if (inPlace && widen == 1) {
            inPlace = convertChangedPlaces(*picture, pixels, pitch, format,
                                           damageKnown ? &damage : nullptr, places);
        } else if (inPlace) {
            widenChangedPlaces(*picture, widen, pixels, pitch, swap,
                               damageKnown ? &damage : nullptr, places);
        }
        if (inPlace && !damageKnown) countChangedRows();
        if (!inPlace) {
            if (widen == 1) {
                streamPicture(*picture, pixels, pitch, format);
            } else {
                widenPicture(*picture, widen, pixels, pitch, swap);
            }
            places.assign(1, SDL_Rect{0, 0, picture->width, picture->height});
            imageBehind = false;
            screenWrong = false;
        }
        // In the image's pixels from here on.
        for (SDL_Rect& r : places)
            r = SDL_Rect{r.x * factor, r.y * factor, r.w * factor, r.h * factor};
        put();
    }

    // The bars when the picture is whole, then the places (in the image's pixels).
    void put() {
        if (whole) {
            x->setForeground(display, gc, 0);
            for (const SDL_Rect& bar : barsAround(fit, clientWidth, clientHeight)) {
                x->fillRectangle(display, window, gc, bar.x, bar.y, static_cast<unsigned>(bar.w),
                                 static_cast<unsigned>(bar.h));
            }
        }
        for (size_t i = 0; i < places.size(); ++i) {
            const SDL_Rect& r = places[i];
            if (serverScales) {
                x->renderComposite(display, PictOpSrc, source, 0, target, r.x, r.y, 0, 0,
                                   fit.x + r.x, fit.y + r.y, static_cast<unsigned>(r.w),
                                   static_cast<unsigned>(r.h));
                drawPending = true;
                continue;
            }
            // One completion, for the last: the server handles a connection's requests in order.
            const bool last = i + 1 == places.size();
            x->shmPutImage(display, window, gc, image, r.x, r.y, fit.x + r.x, fit.y + r.y,
                           static_cast<unsigned>(r.w), static_cast<unsigned>(r.h),
                           last ? True : False);
            putPending = putPending || last;
        }
        x->flush(display);
    }

    void run() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [this] { return handedOver || leaving; });
            if (leaving) return;
            hold.unlock();
            showHandedOver();
            hold.lock();
            handedOver = false;
            changed.notify_all();
        }
    }
};

namespace {

// A pixmap on the image's memory, and the window and that pixmap as render pictures, the
// pixmap's drawn factor times as large with each pixel a block (nearest, at a whole multiple).
// False where the server shares no pixmaps or has no render extension: our rows widen then.
bool letServerScale(X11Present::Connection& c, Visual* visual, unsigned depth) {
    const Xlib* x = c.x;
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    Bool pixmaps = False;
    if (!x->render || !x->shmQueryVersion(c.display, &major, &minor, &pixmaps) || !pixmaps ||
        x->shmPixmapFormat(c.display) != ZPixmap ||
        !x->renderQueryExtension(c.display, &eventBase, &errorBase)) {
        return false;
    }
    XRenderPictFormat* format = x->renderFindVisualFormat(c.display, visual);
    if (format == nullptr) return false;
    c.pixmap = x->shmCreatePixmap(c.display, c.window, c.shm.shmaddr, &c.shm,
                                  static_cast<unsigned>(c.image->width),
                                  static_cast<unsigned>(c.image->height), depth);
    if (c.pixmap == 0) return false;
    c.source = x->renderCreatePicture(c.display, c.pixmap, format, 0, nullptr);
    c.target = x->renderCreatePicture(c.display, c.window, format, 0, nullptr);
    if (c.source == 0 || c.target == 0) return false;
    XTransform scale{};
    scale.matrix[0][0] = XDoubleToFixed(1.0 / c.factor);
    scale.matrix[1][1] = XDoubleToFixed(1.0 / c.factor);
    scale.matrix[2][2] = XDoubleToFixed(1.0);
    x->renderSetPictureTransform(c.display, c.source, &scale);
    x->renderSetPictureFilter(c.display, c.source, FilterNearest, nullptr, 0);
    return true;
}

// The connection, its image of the given size, attached; null where any of it fails.
std::unique_ptr<X11Present::Connection> connect(const SDL_SysWMinfo& info, const Xlib* x, int width,
                                                int height, int factor, bool serverScales) {
    auto connection = std::make_unique<X11Present::Connection>();
    connection->x = x;
    connection->window = info.info.x11.window;
    // A connection of the thread's own: SDL's is used by the game's thread.
    connection->display = x->openDisplay(DisplayString(info.info.x11.display));
    Display* display = connection->display;
    if (display == nullptr || !x->shmQueryExtension(display)) return nullptr;
    connection->completionType = x->shmGetEventBase(display) + ShmCompletion;
    XWindowAttributes attributes;
    if (!x->getWindowAttributes(display, connection->window, &attributes)) return nullptr;
    connection->format = formatOf(attributes.visual);
    if (connection->format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
    connection->factor = factor;
    connection->image = x->shmCreateImage(
        display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
        &connection->shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (connection->image == nullptr || connection->image->bits_per_pixel != 32 ||
        connection->image->byte_order != LSBFirst) {
        return nullptr;
    }
    const size_t bytes = static_cast<size_t>(connection->image->bytes_per_line) * height;
    connection->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (connection->shm.shmid < 0) return nullptr;
    void* at = shmat(connection->shm.shmid, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(connection->shm.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    connection->shm.shmaddr = static_cast<char*>(at);
    connection->image->data = connection->shm.shmaddr;
    connection->shm.readOnly = False;
    // A server elsewhere cannot attach our memory: it answers with an error, not a crash.
    attachFailed = false;
    XErrorHandler previous = x->setErrorHandler(noteAttachError);
    bool attached = x->shmAttach(display, &connection->shm) != 0;
    x->sync(display, False);
    x->setErrorHandler(previous);
    // The segment goes once both sides have detached.
    shmctl(connection->shm.shmid, IPC_RMID, nullptr);
    if (!attached || attachFailed) return nullptr;
    connection->attached = true;
    connection->gc = x->createGC(display, connection->window, 0, nullptr);
    if (connection->gc == nullptr) return nullptr;
    // Whether the window can be seen whole: told from now on when it changes, and found out now
    // by copying the window onto itself, which changes nothing and comes back with an exposure
    // for any part that cannot be seen.
    x->selectInput(display, connection->window, VisibilityChangeMask);
    connection->unobscured = true;
    x->copyArea(display, connection->window, connection->window, connection->gc, 0, 0,
                static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                0, 0);
    x->sync(display, False);
    connection->noteWindowEvents();
    connection->screenWrong = false;
    if (serverScales) {
        // A server that refuses any of it (a pixmap format of its own) answers with an error.
        attachFailed = false;
        previous = x->setErrorHandler(noteAttachError);
        connection->serverScales =
            letServerScale(*connection, attributes.visual, static_cast<unsigned>(attributes.depth));
        x->sync(display, False);
        const bool refused = !connection->serverScales || attachFailed;
        if (refused) {
            // What was made goes while the errors are still ours.
            if (connection->source != 0) x->renderFreePicture(display, connection->source);
            if (connection->target != 0) x->renderFreePicture(display, connection->target);
            if (connection->pixmap != 0) x->freePixmap(display, connection->pixmap);
            connection->source = connection->target = 0;
            connection->pixmap = 0;
            x->sync(display, False);
        }
        x->setErrorHandler(previous);
        if (refused) return nullptr;
    }
    return connection;
}

}  // namespace

std::unique_ptr<X11Present> X11Present::open(SDL_Window* window, int pictureWidth,
                                             int pictureHeight, const FitRect& fit) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || pictureWidth <= 0 || pictureHeight <= 0 || fit.width <= 0 ||
        fit.height <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    const Xlib* x = xlib();
    if (x == nullptr) return nullptr;
    const int factor = wholeFactor(fit, pictureWidth, pictureHeight);
    std::unique_ptr<Connection> connection;
    if (factor > 1 && x->render) {
        connection = connect(info, x, pictureWidth, pictureHeight, factor, true);
    }
    if (connection == nullptr && factor > 0) {
        connection = connect(info, x, pictureWidth * factor, pictureHeight * factor, factor, false);
    }
    if (factor == 0) {
        connection = connect(info, x, fit.width, fit.height, 0, false);
        if (connection != nullptr) {
            connection->smooth =
                std::make_unique<SmoothScale>(pictureWidth, pictureHeight, fit.width, fit.height);
        }
    }
    if (connection == nullptr) return nullptr;
    if (connection->target != 0) x11errors::watchPicture(window, connection->target);
    Connection* started = connection.get();
    connection->thread = std::thread([started] { started->run(); });
    return std::unique_ptr<X11Present>(new X11Present(std::move(connection)));
}

X11Present::X11Present(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

X11Present::~X11Present() = default;

bool X11Present::showsAt(int pictureWidth, int pictureHeight, const FitRect& fit) const {
    const Connection& c = *connection_;
    if (c.smooth != nullptr) {
        return c.smooth->scales(pictureWidth, pictureHeight, fit.width, fit.height) &&
               !wholeMultiple(fit, pictureWidth, pictureHeight);
    }
    const int factor = wholeFactor(fit, pictureWidth, pictureHeight);
    const int widen = c.serverScales ? 1 : c.factor;
    return factor > 0 && c.factor == factor && c.image->width == pictureWidth * widen &&
           c.image->height == pictureHeight * widen;
}

bool X11Present::serverScales() const { return connection_->serverScales; }

void X11Present::show(const Surface& picture, const FitRect& fit, int clientWidth, int clientHeight,
                      bool whole, const std::vector<PixelRect>* damage, int scroll) {
    // Nothing changed since the picture shown: no look, no request, no flush.
    if (!whole && damage != nullptr && damage->empty() && scroll == 0) return;
    Connection& p = *connection_;
    std::unique_lock<std::mutex> hold(p.lock);
    p.changed.wait(hold, [&p] { return !p.handedOver; });
    p.picture = &picture;
    p.fit = fit;
    p.clientWidth = clientWidth;
    p.clientHeight = clientHeight;
    p.whole = whole;
    // The places of a move are no damage: where the picture is not moved, it is looked at whole.
    p.scroll = damage != nullptr ? scroll : 0;
    p.damageKnown = damage != nullptr && p.scroll == 0;
    if (damage != nullptr) p.damage = *damage;
    // A picture that names its damage (a menu's) changed in few places, shown here at once as
    // the thread would show them: waking the thread costs more, and menus are not in a hurry.
    if (!whole && p.damageKnown) {
        hold.unlock();
        p.showHandedOver();
        return;
    }
    p.handedOver = true;
    hold.unlock();
    p.changed.notify_all();
}

bool X11Present::seenWhole() {
    Connection& p = *connection_;
    std::unique_lock<std::mutex> hold(p.lock);
    p.changed.wait(hold, [&p] { return !p.handedOver; });
    p.x->sync(p.display, False);
    p.noteWindowEvents();
    return p.unobscured;
}

void X11Present::idle() {
    Connection& p = *connection_;
    std::unique_lock<std::mutex> hold(p.lock);
    p.changed.wait(hold, [&p] { return !p.handedOver; });
}

#else

// Without SDL's X11 driver there is no X11 window to show pictures in.
struct X11Present::Connection {};

std::unique_ptr<X11Present> X11Present::open(SDL_Window*, int, int, const FitRect&) {
    return nullptr;
}
X11Present::X11Present(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
X11Present::~X11Present() = default;
bool X11Present::showsAt(int, int, const FitRect&) const { return false; }
bool X11Present::serverScales() const { return false; }
bool X11Present::seenWhole() { return false; }
void X11Present::show(const Surface&, const FitRect&, int, int, bool, const std::vector<PixelRect>*,
                      int) {}
void X11Present::idle() {}

#endif

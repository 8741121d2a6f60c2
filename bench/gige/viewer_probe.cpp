// Preloaded into arv-viewer-0.8 by bench_gige_viewer (LD_PRELOAD): it does what a user
// does and counts what the viewer shows, publishing the counts in the bench's shared
// file (ViewerCounts.h). No Qt here: only GLib, which the viewer has loaded already;
// GTK and GStreamer calls are looked up in the viewer's own libraries.
//
// Driving: on the viewer's main loop, the row of the camera list whose text holds the
// camera's serial is selected (the viewer then opens that camera, as on a click; while
// the camera is not listed, the list's refresh button is clicked every 3 s), and
// the play button is clicked through its own "clicked" signal once it is sensitive. Then
// the picture widget is brought to the size the bench asks (Tavrin's pane: the window is
// resized until the widget fits, as far as the window can shrink), or the window is
// given the size asked (Tavrin's window); the counts are marked live after that.
//
// Counting: the viewer's video sink is made by name (gtksink here); the probe wraps
// gst_element_factory_make and counts the buffers reaching the sink's pad (frames handed
// to the widget) and the "draw" signals of the sink's widget (paints). Frames shown over
// a window are the smaller of the two, as Tavrin's probe counts its pane.
#include "ViewerCounts.h"

#include <glib-object.h>
#include <glib-unix.h>

#include <dlfcn.h>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using gigeviewer::SCounts;

SCounts* g_counts = nullptr;
const char* g_serial = nullptr;
int g_wantW = 0, g_wantH = 0;
bool g_wantPicture = false; // the size asked is the picture widget's, else the window's

struct STreeIter {
    gint stamp;
    gpointer a, b, c;
};

template <typename F>
F gtk(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void fail(const char* why)
{
    if (!g_counts)
        return;
    std::snprintf(g_counts->error, sizeof g_counts->error, "%s", why);
    g_counts->state = gigeviewer::kFailed;
}

// ---- the video sink

struct SSink {
    gpointer element = nullptr; // weak: cleared when the viewer drops it
    guint64 buffers = 0;
    char factory[32] = {};
    bool drawConnected = false;
};
constexpr int kSinks = 8;
SSink g_sinks[kSinks];
int g_sinkCount = 0;

gint onBuffer(gpointer, gpointer, gpointer data)
{
    // Streaming thread of the sink.
    __atomic_add_fetch(&static_cast<SSink*>(data)->buffers, 1, __ATOMIC_RELAXED);
    if (g_counts)
        ++g_counts->handed;
    return 1; // GST_PAD_PROBE_OK
}

gboolean onDraw(gpointer, gpointer, gpointer)
{
    if (g_counts)
        ++g_counts->paints;
    return FALSE;
}

bool isVideoSink(const char* factory)
{
    for (const char* s : {"gtksink", "gtkglsink", "ximagesink", "xvimagesink", "glimagesink", "glimagesinkelement"})
        if (std::strcmp(factory, s) == 0)
            return true;
    return false;
}

// ---- widgets of the viewer's window

GType typeOf(const char* getter)
{
    auto f = gtk<GType (*)()>(getter);
    return f ? f() : G_TYPE_INVALID;
}

bool isA(gpointer object, GType type)
{
    return object && type != G_TYPE_INVALID && g_type_check_instance_is_a(static_cast<GTypeInstance*>(object), type);
}

struct SFind {
    const char* name = nullptr; // buildable name, or null: by type
    GType type = G_TYPE_INVALID;
    gpointer found = nullptr;
};

void findIn(gpointer widget, gpointer data);

void findIn(gpointer widget, gpointer data)
{
    auto* f = static_cast<SFind*>(data);
    if (f->found || !widget)
        return;
    static auto buildableName = gtk<const char* (*)(gpointer)>("gtk_buildable_get_name");
    static const GType buildable = typeOf("gtk_buildable_get_type");
    if (f->name) {
        if (buildableName && g_type_check_instance_is_a(static_cast<GTypeInstance*>(widget), buildable)) {
            const char* n = buildableName(widget);
            if (n && std::strcmp(n, f->name) == 0) {
                f->found = widget;
                return;
            }
        }
    } else if (isA(widget, f->type)) {
        f->found = widget;
        return;
    }
    static const GType container = typeOf("gtk_container_get_type");
    static auto forall = gtk<void (*)(gpointer, void (*)(gpointer, gpointer), gpointer)>("gtk_container_forall");
    if (forall && isA(widget, container))
        forall(widget, &findIn, f);
}

gpointer find(const char* name, GType type = G_TYPE_INVALID)
{
    static auto toplevels = gtk<GList* (*)()>("gtk_window_list_toplevels");
    if (!toplevels)
        return nullptr;
    SFind f;
    f.name = name;
    f.type = type;
    GList* list = toplevels();
    for (GList* l = list; l && !f.found; l = l->next)
        findIn(l->data, &f);
    g_list_free(list);
    return f.found;
}

// Selects the camera list's row that names the serial; true once selected.
bool selectCamera()
{
    static auto getModel = gtk<gpointer (*)(gpointer)>("gtk_tree_view_get_model");
    static auto getSelection = gtk<gpointer (*)(gpointer)>("gtk_tree_view_get_selection");
    static auto selectIter = gtk<void (*)(gpointer, STreeIter*)>("gtk_tree_selection_select_iter");
    static auto first = gtk<gboolean (*)(gpointer, STreeIter*)>("gtk_tree_model_get_iter_first");
    static auto next = gtk<gboolean (*)(gpointer, STreeIter*)>("gtk_tree_model_iter_next");
    static auto columns = gtk<gint (*)(gpointer)>("gtk_tree_model_get_n_columns");
    static auto columnType = gtk<GType (*)(gpointer, gint)>("gtk_tree_model_get_column_type");
    static auto get = gtk<void (*)(gpointer, STreeIter*, ...)>("gtk_tree_model_get");
    if (!getModel || !getSelection || !selectIter || !first || !next || !columns || !columnType || !get) {
        fail("GTK's tree view functions were not found in the viewer");
        return false;
    }
    gpointer view = find("camera_tree");
    if (!view)
        view = find(nullptr, typeOf("gtk_tree_view_get_type"));
    gpointer model = view ? getModel(view) : nullptr;
    if (!model)
        return false;
    STreeIter it{};
    for (gboolean ok = first(model, &it); ok; ok = next(model, &it)) {
        for (gint c = 0; c < columns(model); ++c) {
            if (columnType(model, c) != G_TYPE_STRING)
                continue;
            gchar* text = nullptr;
            get(model, &it, c, &text, -1);
            const bool match = text && std::strstr(text, g_serial);
            g_free(text);
            if (match) {
                selectIter(getSelection(view), &it);
                return true;
            }
        }
    }
    return false;
}

bool clickWhenSensitive(const char* name)
{
    static auto sensitive = gtk<gboolean (*)(gpointer)>("gtk_widget_is_sensitive");
    gpointer button = find(name);
    if (!button || !sensitive || !sensitive(button))
        return false;
    g_signal_emit_by_name(button, "clicked");
    return true;
}

// Resizes the picture widget's window until the widget has the size asked (a few tries:
// the window cannot become smaller than its header bar).
bool g_fitted = false;

void fitPicture(gpointer widget, int w, int h)
{
    static int calls = 0;
    static int lastW = -1, lastH = -1;
    if ((std::abs(w - g_wantW) <= 1 && std::abs(h - g_wantH) <= 1) || ++calls > 40) {
        g_fitted = true;
        return;
    }
    // Once the last resize is laid out (or after half a second).
    if (w == lastW && h == lastH && calls % 5 != 0)
        return;
    lastW = w;
    lastH = h;
    static auto toplevel = gtk<gpointer (*)(gpointer)>("gtk_widget_get_toplevel");
    static auto size = gtk<void (*)(gpointer, int*, int*)>("gtk_window_get_size");
    static auto resize = gtk<void (*)(gpointer, int, int)>("gtk_window_resize");
    if (!toplevel || !size || !resize) {
        g_fitted = true;
        return;
    }
    gpointer window = toplevel(widget);
    int ww = 0, wh = 0;
    size(window, &ww, &wh);
    resize(window, std::max(1, ww + g_wantW - w), std::max(1, wh + g_wantH - h));
}

// Connects the paint counter to the widget of the sink that gets the frames.
bool watchSink()
{
    static auto width = gtk<int (*)(gpointer)>("gtk_widget_get_allocated_width");
    static auto height = gtk<int (*)(gpointer)>("gtk_widget_get_allocated_height");
    for (int i = 0; i < g_sinkCount; ++i) {
        SSink& s = g_sinks[i];
        if (!s.element || !__atomic_load_n(&s.buffers, __ATOMIC_RELAXED))
            continue;
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(s.element), "widget")) {
            char why[96];
            std::snprintf(why, sizeof why, "the viewer draws with %s, whose paints this probe cannot count", s.factory);
            fail(why);
            return false;
        }
        gpointer widget = nullptr;
        if (!s.drawConnected) {
            g_object_get(s.element, "widget", &widget, nullptr);
            if (!widget)
                return false;
            g_signal_connect_data(widget, "draw", G_CALLBACK(onDraw), nullptr, nullptr, G_CONNECT_AFTER);
            std::snprintf(g_counts->what, sizeof g_counts->what, "%s (%s)", s.factory, G_OBJECT_TYPE_NAME(widget));
            s.drawConnected = true;
            g_object_unref(widget);
        }
        g_object_get(s.element, "widget", &widget, nullptr);
        if (widget) {
            if (width && height) {
                g_counts->width = uint64_t(width(widget));
                g_counts->height = uint64_t(height(widget));
                if (g_wantPicture)
                    fitPicture(widget, width(widget), height(widget));
            }
            g_object_unref(widget);
        }
        return true;
    }
    return false;
}

gboolean step(gpointer)
{
    static int phase = 0;
    switch (phase) {
    case 0: { // the camera's row: the viewer opens the camera when it is selected
        static int looks = 0;
        if (selectCamera()) {
            g_counts->state = gigeviewer::kCameraChosen;
            phase = 1;
        } else if (++looks % 30 == 0) {
            clickWhenSensitive("refresh_button"); // not listed yet: the list is read again
        }
        break;
    }
    case 1: // play: video mode, acquisition started
        if (clickWhenSensitive("video_mode_button")) {
            phase = 2;
            if (!g_wantPicture && g_wantW > 0 && g_wantH > 0) {
                static auto resize = gtk<void (*)(gpointer, int, int)>("gtk_window_resize");
                static auto toplevels = gtk<GList* (*)()>("gtk_window_list_toplevels");
                static auto visible = gtk<gboolean (*)(gpointer)>("gtk_widget_get_visible");
                if (resize && toplevels && visible) {
                    GList* list = toplevels();
                    for (GList* l = list; l; l = l->next)
                        if (visible(l->data))
                            resize(l->data, g_wantW, g_wantH);
                    g_list_free(list);
                }
            }
        }
        break;
    case 2:
        if (watchSink())
            phase = 3;
        break;
    case 3: // the picture at the size asked: counted from here
        watchSink();
        if (!g_wantPicture || g_fitted) {
            g_counts->state = gigeviewer::kPlaying;
            phase = 4;
        }
        break;
    default:
        watchSink(); // the widget's size
        break;
    }
    return g_counts->state == gigeviewer::kFailed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// SIGTERM closes the viewer's windows, as a user closing it: the viewer then releases
// the camera (killed, it would keep the camera's control until its heartbeat ran out).
gboolean onTerm(gpointer)
{
    static auto toplevels = gtk<GList* (*)()>("gtk_window_list_toplevels");
    static auto close = gtk<void (*)(gpointer)>("gtk_window_close");
    if (!toplevels || !close)
        return G_SOURCE_REMOVE; // the bench kills it after its wait
    GList* list = toplevels();
    for (GList* l = list; l; l = l->next)
        close(l->data);
    g_list_free(list);
    return G_SOURCE_REMOVE;
}

__attribute__((constructor)) void start()
{
    const char* path = std::getenv(gigeviewer::kCountsEnv);
    g_serial = std::getenv(gigeviewer::kSerialEnv);
    if (!path || !*path || !g_serial || !*g_serial)
        return;
    // Not passed on to what the viewer might start.
    unsetenv("LD_PRELOAD");
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    void* map = ::mmap(nullptr, sizeof(SCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    g_counts = static_cast<SCounts*>(map);
    if (const char* size = std::getenv(gigeviewer::kSizeEnv)) {
        g_wantPicture = std::strncmp(size, "picture:", 8) == 0;
        std::sscanf(std::strchr(size, ':') ? std::strchr(size, ':') + 1 : size, "%dx%d", &g_wantW, &g_wantH);
    }
    g_timeout_add(100, &step, nullptr);
    g_unix_signal_add(SIGTERM, &onTerm, nullptr);
}

} // namespace

// The viewer makes its pipeline's elements by name: the video sink is watched as it is made.
extern "C" __attribute__((visibility("default"))) gpointer gst_element_factory_make(const gchar* factory, const gchar* name)
{
    using Make = gpointer (*)(const gchar*, const gchar*);
    static Make real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "gst_element_factory_make"));
    gpointer element = real ? real(factory, name) : nullptr;
    if (!element || !g_counts || !factory || !isVideoSink(factory) || g_sinkCount >= kSinks)
        return element;
    static auto staticPad = gtk<gpointer (*)(gpointer, const char*)>("gst_element_get_static_pad");
    static auto addProbe =
        gtk<gulong (*)(gpointer, int, gint (*)(gpointer, gpointer, gpointer), gpointer, GDestroyNotify)>("gst_pad_add_probe");
    static auto unref = gtk<void (*)(gpointer)>("gst_object_unref");
    gpointer pad = staticPad ? staticPad(element, "sink") : nullptr;
    if (!pad || !addProbe || !unref)
        return element;
    SSink& s = g_sinks[g_sinkCount++];
    s.element = element;
    std::snprintf(s.factory, sizeof s.factory, "%s", factory);
    g_object_add_weak_pointer(G_OBJECT(element), &s.element);
    addProbe(pad, 1 << 4 /* GST_PAD_PROBE_TYPE_BUFFER */, &onBuffer, &s, nullptr);
    unref(pad);
    return element;
}

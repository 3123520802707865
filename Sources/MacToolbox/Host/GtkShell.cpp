// The windowed shell over GTK 3: one window whose view shows the published screen at the shell's scale and
// turns mouse and keys into classic input, the host menu bar mirroring the game's menus, the open and save
// panels, the cursor and the clipboard. Everything here runs on the main thread; the game thread reaches it
// only through the main queue.
#include <gtk/gtk.h>
#include <glib-unix.h>

#include "App.h"
#include "Cursors.h"
#include "Events.h"
#include "Files.h"
#include "Host/Shell.h"
#include "Host/ShellModel.h"
#include "Host/ViewBuffer.h"
#include "Menus.h"
#include "Resources.h"
#include "Screen.h"
#include "ScriptHost.h"
#include "StandardFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct GtkShell {
    GtkWidget* window = nullptr;
    GtkWidget* menubar = nullptr;
    GtkWidget* view = nullptr;
    GtkAccelGroup* accels = nullptr;
    std::string appName = "The Brenvale";

    // The shown frame: one buffer for the life of the view, changed row by row as the screen's rows
    // change, so a frame costs what its change costs; shownPixels are the screen's pixels it shows.
    std::unique_ptr<ViewBuffer> frame;
    std::vector<std::uint8_t> shownPixels;
    Int shownSerial = -1;
    int frameScale = 1;
    bool iconified = false;
    // Host points per screen pixel: 2 where the monitor's work area holds the window at 2, else 1.
    Int scale = 2;

    bool buttonDown = false;
    std::set<std::uint32_t> keysHeld;

    GdkCursor* cursor = nullptr;
    int hideLevel = 0;
    bool obscured = false;

    std::optional<MenuBar::Snapshot> built;
    bool gameDone = false;
    ShellModel::QuitGate quit;
    guint termTimer = 0;
};

GtkShell& sGtk()
{
    static GtkShell* s = new GtkShell;
    return *s;
}

// ---- The main queue inside the GTK loop

gboolean drainMainQueue(gpointer)
{
    MainQueue::drain();
    return G_SOURCE_REMOVE;
}

// ---- The screen view: output

// Rows that changed, as runs of rows to invalidate; past this many runs one whole-view update is cheaper.
constexpr std::size_t kMaxDamageRuns = 16;

// Set while a refresh waits in the main loop, so a burst of publishes asks for one.
std::atomic<bool> sRefreshQueued{false};

// A frame the compositor could not take yet (it still held every buffer) is sent again this soon.
constexpr guint kFlushRetryMs = 8;

gboolean flushAgain(gpointer)
{
    GtkShell& g = sGtk();
    return g.frame && !g.frame->flush() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean refresh(gpointer)
{
    GtkShell& g = sGtk();
    sRefreshQueued.store(false);
    if (!g.view || g.iconified) return G_SOURCE_REMOVE;
    Screen& screen = Screen::shared();
    const Int serial = screen.frontSerial();
    if (serial == g.shownSerial && g.frame) return G_SOURCE_REMOVE;
    g.shownSerial = serial;

    struct { Int width = 0, height = 0; } size;
    screen.frontSize(size.width, size.height);
    bool all = false;
    // A window moved to a display of another scale needs a frame made for it.
    GdkWindow* viewWindow = gtk_widget_get_window(g.view);
    const int windowScale = viewWindow ? gdk_window_get_scale_factor(viewWindow) : 1;
    if (!g.frame || size.width != g.frame->width() || size.height != g.frame->height() || windowScale != g.frameScale) {
        g.frameScale = windowScale;
        g.frame.reset();
        if (size.width < 1 || size.height < 1) return G_SOURCE_REMOVE;
        g.frame = ViewBuffer::make(viewWindow, static_cast<int>(size.width), static_cast<int>(size.height),
                                   static_cast<int>(g.scale));
        if (!g.frame) return G_SOURCE_REMOVE;
        g.shownPixels.assign(static_cast<std::size_t>(size.width * size.height), 0);
        all = true;
    }
    const Int imageWidth = g.frame->width(), imageHeight = g.frame->height();
    std::uint32_t* words = g.frame->words();
    const std::size_t stride = g.frame->stride();
    // Runs of changed rows, each with the columns that changed in it: [top, bottom) by [left, right).
    struct Run { Int top, bottom, left, right; };
    std::vector<Run> runs;
    Int width = 0, height = 0;
    screen.takeChangedRows(all, [&](Int y, const std::uint8_t* px) {
        if (y >= imageHeight) return;
        const Int count = std::min(width, imageWidth);
        const auto [left, right] = ShellModel::updateRowWords(px, count, g.shownPixels.data() + y * imageWidth,
                                                              words + static_cast<std::size_t>(y) * stride, all);
        if (left == right) return;
        if (!runs.empty() && runs.back().bottom == y) {
            runs.back().bottom = y + 1;
            runs.back().left = std::min(runs.back().left, left);
            runs.back().right = std::max(runs.back().right, right);
        } else {
            runs.push_back(Run{y, y + 1, left, right});
        }
    }, width, height);
    if (runs.size() > kMaxDamageRuns) {
        Run box = runs.front();
        for (const Run& r : runs) box = Run{box.top, r.bottom, std::min(box.left, r.left), std::max(box.right, r.right)};
        runs.assign(1, box);
    }
    // On X the changed area goes to the window through the server's copy, under Wayland to the view's own
    // surface; elsewhere GTK repaints it.
    const Int scale = g.scale;
    for (const Run& r : runs) {
        if (g.frame->direct())
            g.frame->put(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
        else
            gtk_widget_queue_draw_area(g.view, static_cast<int>(r.left * scale), static_cast<int>(r.top * scale),
                                       static_cast<int>((r.right - r.left) * scale), static_cast<int>((r.bottom - r.top) * scale));
    }
    if (!runs.empty() && !g.frame->flush()) g_timeout_add(kFlushRetryMs, flushAgain, nullptr);
    return G_SOURCE_REMOVE;
}

// Called on the game thread after each publish: the main loop shows the new frame when it next runs,
// so a window that shows nothing new never wakes for it.
void requestRefresh()
{
    if (!sRefreshQueued.exchange(true)) g_idle_add_full(G_PRIORITY_DEFAULT, refresh, nullptr, nullptr);
}

// While the window is minimized frames are not shown; the rows stay marked until it is seen again. The
// game thread keeps its own pace.
gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer)
{
    GtkShell& g = sGtk();
    const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (iconified == g.iconified) return FALSE;
    g.iconified = iconified;
    if (!iconified) refresh(nullptr);
    return FALSE;
}

gboolean drawView(GtkWidget* widget, cairo_t* cr, gpointer)
{
    GtkShell& g = sGtk();
    const ViewBuffer* frame = g.frame.get();
    const double scale = static_cast<double>(g.scale);
    if (!frame || gtk_widget_get_allocated_width(widget) > frame->width() * g.scale
        || gtk_widget_get_allocated_height(widget) > frame->height() * g.scale) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    if (!frame) return TRUE;
    // Only the part of the frame under the area being drawn goes to the display, not the whole buffer.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    const int left = std::max(0, static_cast<int>(std::floor(x0 / scale)));
    const int top = std::max(0, static_cast<int>(std::floor(y0 / scale)));
    const int right = std::min(frame->width(), static_cast<int>(std::ceil(x1 / scale)));
    const int bottom = std::min(frame->height(), static_cast<int>(std::ceil(y1 / scale)));
    if (left >= right || top >= bottom) return TRUE;
    std::uint32_t* origin = frame->words() + static_cast<std::size_t>(top) * frame->stride() + static_cast<std::size_t>(left);
    cairo_surface_t* part = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(origin), CAIRO_FORMAT_RGB24, right - left,
                                                                bottom - top, static_cast<int>(frame->stride() * 4));
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, part, left, top);
    // Pixels stay sharp at the shell's scale.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(part);
    return TRUE;
}

// ---- The screen view: input

void setModifiers(Int mods)
{
    Input::shared().setModifiers(mods);
}

void mouseAt(double x, double y)
{
    auto [h, v] = ShellModel::globalPoint(x, y, sGtk().scale, Screen::shared().viewport());
    Input::shared().setMouse(h, v, sGtk().buttonDown);
}

gboolean onButton(GtkWidget* widget, GdkEventButton* e, gpointer)
{
    // Only the primary button; the host's double and triple presses repeat presses already seen.
    if (e->button != 1 || (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)) return FALSE;
    if (e->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(widget);
    sGtk().buttonDown = e->type == GDK_BUTTON_PRESS;
    setModifiers(ShellModel::macModifiers(e->state));
    mouseAt(e->x, e->y);
    return TRUE;
}

void restoreCursor();

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer)
{
    GtkShell& g = sGtk();
    if (g.obscured) {
        g.obscured = false;
        restoreCursor();
    }
    setModifiers(ShellModel::macModifiers(e->state));
    mouseAt(e->x, e->y);
    return TRUE;
}

bool extraMenuKey(std::uint32_t lower)
{
    // The Window menu's Minimize and the application menu's Hide stay with the host.
    return lower == 'm' || lower == 'h';
}

// The Command-key character of a key on whatever layout is active: by the key's symbol in the other
// layout groups, else by its place on the keyboard.
Int commandChar(const GdkEventKey* e)
{
    std::vector<std::uint32_t> layout;
    GdkKeymapKey* keys = nullptr;
    guint* keyvals = nullptr;
    gint n = 0;
    if (gdk_keymap_get_entries_for_keycode(gdk_keymap_get_for_display(gdk_window_get_display(e->window)), e->hardware_keycode,
                                           &keys, &keyvals, &n)) {
        for (gint i = 0; i < n; ++i) {
            if (keys[i].level == 0) layout.push_back(keyvals[i]);
        }
        g_free(keys);
        g_free(keyvals);
    }
    return ShellModel::commandChar(e->keyval, gdk_keyval_to_unicode(e->keyval), layout, e->hardware_keycode);
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* e, gpointer)
{
    GtkShell& g = sGtk();
    if (e->is_modifier) {
        setModifiers(ShellModel::macModifiers(ShellModel::stateAfterModifierKey(e->state, e->keyval, true)));
        return FALSE;
    }
    Int mods = ShellModel::macModifiers(e->state);
    // F10 opens the host menu bar, as in any GTK program; the game has no use for it.
    if (e->keyval == GDK_KEY_F10 && (mods & ~alphaLock) == 0) return FALSE;
    Int c = (mods & cmdKey) ? commandChar(e) : ShellModel::macChar(e->keyval, gdk_keyval_to_unicode(e->keyval));
    if ((mods & cmdKey) && c < 0x80 && extraMenuKey(static_cast<std::uint32_t>(std::tolower(static_cast<int>(c))))) return FALSE;
    if (c == 256) return FALSE;
    bool repeat = !g.keysHeld.insert(e->hardware_keycode).second;
    Int keyCode = ShellModel::macKeyCode(e->hardware_keycode);
    Input::shared().key(static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(keyCode), mods, true, repeat);
    return TRUE;
}

gboolean onKeyRelease(GtkWidget*, GdkEventKey* e, gpointer)
{
    GtkShell& g = sGtk();
    if (e->is_modifier) {
        setModifiers(ShellModel::macModifiers(ShellModel::stateAfterModifierKey(e->state, e->keyval, false)));
        return FALSE;
    }
    if (e->keyval == GDK_KEY_F10) return FALSE;
    g.keysHeld.erase(e->hardware_keycode);
    Int keyCode = ShellModel::macKeyCode(e->hardware_keycode);
    Input::shared().key(0, static_cast<std::uint8_t>(keyCode), ShellModel::macModifiers(e->state), false, false);
    return TRUE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer)
{
    // Keys released while another window has the focus are never reported; forget them now.
    GtkShell& g = sGtk();
    for (std::uint32_t hw : g.keysHeld) {
        Input::shared().key(0, static_cast<std::uint8_t>(ShellModel::macKeyCode(hw)), 0, false, false);
    }
    g.keysHeld.clear();
    setModifiers(0);
    return FALSE;
}

// The game may have answered the last request with a way back since; then a close asks it again.
ShellModel::QuitGate& quitGate()
{
    ShellModel::QuitGate& gate = sGtk().quit;
    if (!Input::shared().quitRequested.load()) gate.withdrawn();
    return gate;
}

void act(ShellModel::QuitGate::Action action)
{
    switch (action) {
    case ShellModel::QuitGate::Action::None: break;
    case ShellModel::QuitGate::Action::AskGame: BVApp::requestQuit(); break;
    case ShellModel::QuitGate::Action::EndProcess: BVApp::exitProcess();
    }
}

// The close box and the host's Quit.
void closeRequested()
{
    act(quitGate().closeRequested());
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer)
{
    // The window never closes by itself: closing asks the game to quit.
    closeRequested();
    return TRUE;
}

// GTK drops a close request to a window other than the one holding a modal panel; the shell keeps it.
void onHostEvent(GdkEvent* event, gpointer)
{
    GtkShell& g = sGtk();
    if (event->type == GDK_DELETE && g.quit.panelUp() && g.window && event->any.window == gtk_widget_get_window(g.window)) {
        closeRequested();
        return;
    }
    gtk_main_do_event(event);
}

// Seconds a game has to act on SIGTERM before the shell ends the process itself.
constexpr guint kTerminateGraceSeconds = 3;

gboolean onTerminate(gpointer)
{
    GtkShell& g = sGtk();
    if (g.gameDone) BVApp::exitProcess();
    if (!g.termTimer)
        g.termTimer = g_timeout_add_seconds(kTerminateGraceSeconds, [](gpointer) -> gboolean { BVApp::exitProcess(); }, nullptr);
    closeRequested();
    return G_SOURCE_CONTINUE;
}

// ---- Cursors

void restoreCursor()
{
    GtkShell& g = sGtk();
    if (!g.view) return;
    GdkWindow* w = gtk_widget_get_window(g.view);
    if (!w) return;
    if (g.hideLevel > 0 || g.obscured) {
        GdkCursor* blank = gdk_cursor_new_for_display(gdk_window_get_display(w), GDK_BLANK_CURSOR);
        gdk_window_set_cursor(w, blank);
        g_object_unref(blank);
    } else {
        gdk_window_set_cursor(w, g.cursor);
    }
}

void setHostCursor(const HostCursor& c)
{
    GtkShell& g = sGtk();
    if (g.cursor) g_object_unref(g.cursor);
    g.cursor = nullptr;
    if (!c.arrow && g.view) {
        const Int scale = g.scale;
        int side = static_cast<int>(16 * scale);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
            for (int x = 0; x < side; ++x) {
                row[x] = c.pixels[static_cast<std::size_t>((y / scale) * 16 + x / scale)];
            }
        }
        cairo_surface_mark_dirty(s);
        g.cursor = gdk_cursor_new_from_surface(gtk_widget_get_display(g.view), s,
                                                static_cast<double>(c.hotSpot.h * scale),
                                                static_cast<double>(c.hotSpot.v * scale));
        cairo_surface_destroy(s);
    }
    restoreCursor();
}

// ---- Panels

struct PanelCall {
    std::function<void(std::optional<HostPath>)> done;
    std::function<bool(const HostPath&)> enabled;
};

void onPanelResponse(GtkDialog* dialog, gint response, gpointer data)
{
    auto* call = static_cast<PanelCall*>(data);
    std::optional<HostPath> answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            answer = HostPath(name);
            g_free(name);
        }
    }
    auto done = std::move(call->done);
    delete call;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    done(answer);
    act(quitGate().panelClosed());
}

gboolean panelFilter(const GtkFileFilterInfo* info, gpointer data)
{
    auto* enabled = static_cast<std::function<bool(const HostPath&)>*>(data);
    return info->filename && (*enabled)(HostPath(info->filename)) ? TRUE : FALSE;
}

GtkWidget* newPanel(const char* title, GtkFileChooserAction action, const char* accept)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, GTK_WINDOW(sGtk().window), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    return dialog;
}

// The panel lists only what enabled passes (folders among them).
void filterPanel(GtkFileChooser* chooser, const char* name, const std::function<bool(const HostPath&)>& enabled)
{
    if (!enabled) return;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    auto* kept = new std::function<bool(const HostPath&)>(enabled);
    gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, panelFilter, kept,
                               [](gpointer p) { delete static_cast<std::function<bool(const HostPath&)>*>(p); });
    gtk_file_chooser_set_filter(chooser, filter);
}

void openPanel(const StandardFile::OpenRequest& request, std::function<void(std::optional<HostPath>)> done)
{
    GtkWidget* dialog = newPanel("Open", GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    std::error_code ec;
    std::filesystem::create_directories(request.folder, ec);
    gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    filterPanel(chooser, "Files the game can open", request.enabled);
    g_signal_connect(dialog, "response", G_CALLBACK(onPanelResponse), (new PanelCall{std::move(done), {}}));
    sGtk().quit.panelOpened();
    gtk_widget_show(dialog);
}

void savePanel(const StandardFile::SaveRequest& request, std::function<void(std::optional<HostPath>)> done)
{
    GtkWidget* dialog = newPanel(request.prompt.empty() ? "Save" : request.prompt.c_str(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::error_code ec;
    std::filesystem::create_directories(request.folder, ec);
    gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.defaultName.c_str());
    filterPanel(chooser, "Files of this kind", request.listed);
    g_signal_connect(dialog, "response", G_CALLBACK(onPanelResponse), (new PanelCall{std::move(done), {}}));
    sGtk().quit.panelOpened();
    gtk_widget_show(dialog);
}

// ---- The host menu bar

// Set while a check item is put back to the game's mark, which GTK reports as another activation.
bool sRestoringCheck = false;

void onChosen(GtkMenuItem* item, gpointer)
{
    if (sRestoringCheck) return;
    auto* choice = static_cast<ShellModel::Choice*>(g_object_get_data(G_OBJECT(item), "bv-choice"));
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        // The mark is the game's to change; show the built one until the next rebuild.
        sRestoringCheck = true;
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
        sRestoringCheck = false;
    }
    GtkShell& g = sGtk();
    if (!choice || !g.built || !ShellModel::choiceEnabled(*g.built, *choice)) return;
    Input::shared().menuChoice(choice->menuID, choice->item);
}

GtkWidget* mirroredItem(const ShellModel::MenuItemModel& m)
{
    if (m.separator) return gtk_separator_menu_item_new();
    GtkWidget* item = m.checked ? gtk_check_menu_item_new_with_label(m.title.c_str()) : gtk_menu_item_new_with_label(m.title.c_str());
    if (m.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    if (m.key != 0) {
        // Shown only: the view hands Command keys to the game, which matches them itself.
        guint keyval = gdk_unicode_to_keyval(static_cast<guint32>(m.key));
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), keyval, GDK_CONTROL_MASK);
    }
    gtk_widget_set_sensitive(item, m.enabled);
    auto* choice = new ShellModel::Choice(m.choice);
    g_object_set_data_full(G_OBJECT(item), "bv-choice", choice, [](gpointer p) { delete static_cast<ShellModel::Choice*>(p); });
    g_signal_connect(item, "activate", G_CALLBACK(onChosen), nullptr);
    return item;
}

GtkWidget* plainItem(const std::string& title, guint key, GCallback action)
{
    GtkWidget* item = gtk_menu_item_new_with_label(title.c_str());
    if (key != 0) gtk_widget_add_accelerator(item, "activate", sGtk().accels, key, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
    g_signal_connect(item, "activate", action, nullptr);
    return item;
}

GtkWidget* topMenu(const std::string& title, GtkWidget* submenu)
{
    GtkWidget* top = gtk_menu_item_new_with_label(title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
    return top;
}

void rebuildMenus()
{
    GtkShell& g = sGtk();
    if (!g.menubar) return;
    MenuBar::Snapshot snapshot = MenuBar::shared().published();
    if (g.built && *g.built == snapshot) return;
    g.built = snapshot;
    ShellModel::MenuBarModel model = ShellModel::buildMenus(snapshot);

    GList* old = gtk_container_get_children(GTK_CONTAINER(g.menubar));
    for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(old);

    GtkWidget* app = gtk_menu_new();
    if (model.appleItem) {
        gtk_menu_shell_append(GTK_MENU_SHELL(app), mirroredItem(*model.appleItem));
        gtk_menu_shell_append(GTK_MENU_SHELL(app), gtk_separator_menu_item_new());
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(app), plainItem("Hide " + g.appName, GDK_KEY_h, G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                                                              gtk_window_iconify(GTK_WINDOW(sGtk().window));
                                                          })));
    gtk_menu_shell_append(GTK_MENU_SHELL(app), plainItem("Show All", 0, G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                                                              gtk_window_present(GTK_WINDOW(sGtk().window));
                                                          })));
    gtk_menu_shell_append(GTK_MENU_SHELL(app), gtk_separator_menu_item_new());
    GtkWidget* quit = plainItem("Quit " + g.appName, 0, G_CALLBACK(+[](GtkMenuItem*, gpointer) { closeRequested(); }));
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(quit))), GDK_KEY_q, GDK_CONTROL_MASK);
    gtk_menu_shell_append(GTK_MENU_SHELL(app), quit);
    gtk_menu_shell_append(GTK_MENU_SHELL(g.menubar), topMenu(g.appName, app));

    for (const ShellModel::MenuModel& m : model.menus) {
        GtkWidget* menu = gtk_menu_new();
        for (const ShellModel::MenuItemModel& item : m.items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), mirroredItem(item));
        GtkWidget* top = topMenu(m.title, menu);
        gtk_widget_set_sensitive(top, m.enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(g.menubar), top);
    }

    GtkWidget* windowMenu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(windowMenu), plainItem("Minimize", GDK_KEY_m, G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                                                                     gtk_window_iconify(GTK_WINDOW(sGtk().window));
                                                                 })));
    gtk_menu_shell_append(GTK_MENU_SHELL(g.menubar), topMenu("Window", windowMenu));
    gtk_widget_show_all(g.menubar);
}

// The host bar shows FlashMenuBar as the screen's bar would: inverted, white titles on black.
void flashHostBar(bool inverted)
{
    GtkShell& g = sGtk();
    if (!g.menubar) return;
    // On the whole screen, so the rule reaches the bar's titles as well as the bar.
    static const bool styled = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "menubar.bv-flash { background: black; } menubar.bv-flash > menuitem { color: white; }", -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
    GtkStyleContext* style = gtk_widget_get_style_context(g.menubar);
    if (inverted) gtk_style_context_add_class(style, "bv-flash");
    else gtk_style_context_remove_class(style, "bv-flash");
}

// ---- Clipboard

void writeClipboard(const std::string& text)
{
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

std::optional<std::string> readClipboard()
{
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

// ---- The program's name, class and icon

// The program's file name: the window's name and, capitalized, its class, which a desktop file's
// StartupWMClass names; its icons are found under the same name.
std::string programName()
{
    std::string exe(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return "brenvale";
    exe.resize(static_cast<std::size_t>(n));
    return exe.substr(exe.rfind('/') + 1);
}

void nameProgram()
{
    std::string name = programName();
    g_set_prgname(name.c_str());
    std::string cls = name;
    cls[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cls[0])));
    gdk_set_program_class(cls.c_str());
}

// The icons built beside the program (Resources/Icons), or installed in the icon theme beside it.
void setIcons()
{
    const std::string name = programName();
    const std::string resources = applicationResourceFolder();
    const std::string prefix = resources.empty() ? std::string() : resources.substr(0, resources.rfind('/'));
    GList* icons = nullptr;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        for (const std::string& path : {resources + "/Icons/" + name + "-" + side + ".png",
                                        prefix + "/../share/icons/hicolor/" + side + "x" + side + "/apps/" + name + ".png"}) {
            if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {
                icons = g_list_append(icons, icon);
                break;
            }
        }
    }
    if (icons) {
        gtk_window_set_default_icon_list(icons);
        g_list_free_full(icons, g_object_unref);
    } else {
        gtk_window_set_default_icon_name(name.c_str());
    }
}

// A Wayland compositor without a keyboard or pointer (a headless one, a kiosk) has no seat, and GTK asks the
// missing seat for them as it starts and opens windows: each ask fails GDK's check of its argument. The
// game needs neither to run, so those checks, and only they, go unsaid; every other message is GLib's.
void quietMissingSeat(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    static const char* const kSeatChecks[] = {"assertion 'GDK_IS_SEAT (seat)' failed", "assertion 'GDK_IS_DEVICE (device)' failed"};
    for (const char* check : kSeatChecks)
        if (message && std::strstr(message, check)) return;
    g_log_default_handler(domain, level, message, nullptr);
}

// Without a session bus GTK's panels cannot reach the desktop's settings service and warn on every read of
// a setting; they keep them for the run instead. A backend the user chose stays.
void keepSettingsWithoutABus()
{
    bool socket = false;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        socket = ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    if (std::optional<std::string> backend = ShellModel::settingsBackend(std::getenv("GSETTINGS_BACKEND"),
                                                                         std::getenv("DBUS_SESSION_BUS_ADDRESS"), socket))
        ::setenv("GSETTINGS_BACKEND", backend->c_str(), 1);
}

// Room for the window manager's title bar and borders, which are not known before the window is shown.
constexpr Int kFrameWidth = 16;
constexpr Int kFrameHeight = 48;

// The monitor the window opens on: the one under the pointer, where a centred window goes, else the
// primary one, else the first.
GdkMonitor* startMonitor(GdkDisplay* display)
{
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            gint x = 0, y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y)) return m;
        }
    }
    if (GdkMonitor* m = gdk_display_get_primary_monitor(display)) return m;
    return gdk_display_get_monitor(display, 0);
}

// Twice the size where the work area holds the window so, else once: a window larger than the screen
// would put the title's buttons out of reach.
Int chooseScale(const Rect& viewport, GtkWidget* menubar)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? startMonitor(display) : nullptr;
    if (!monitor) return 2;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    gint bar = 0;
    gtk_widget_get_preferred_height(menubar, nullptr, &bar);
    return ShellModel::viewScale(viewport.right - viewport.left, viewport.bottom - viewport.top, kFrameWidth,
                                 kFrameHeight + bar, area.width, area.height);
}

} // namespace

void HostShell::showFailure(const std::string& title, const std::string& reason)
{
    nameProgram();
    keepSettingsWithoutABus();
    if (std::getenv("BV_SCRIPT") || !gtk_init_check(nullptr, nullptr)) return;
    setIcons();
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void HostShell::runWindowed(const std::string& title, std::function<void()> game)
{
    nameProgram();
    keepSettingsWithoutABus();
    g_log_set_handler("Gdk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL), quietMissingSeat, nullptr);
    if (!gtk_init_check(nullptr, nullptr)) {
        if (std::getenv("BV_SCRIPT")) {
            std::fputs("No display to open a window on (DISPLAY and WAYLAND_DISPLAY); running without one, as "
                       "with BV_HEADLESS, since BV_SCRIPT drives this run\n", stderr);
            BVApp::becomeHeadless();
            return;
        }
        std::fputs("No display to open a window on (DISPLAY and WAYLAND_DISPLAY); set BV_HEADLESS and "
                   "BV_SCRIPT to run without a window\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    GtkShell& g = sGtk();
    g.appName = title;
    MainQueue::setWakeHook([] { g_idle_add(drainMainQueue, nullptr); });
    // Work posted before the hook was in place.
    g_idle_add(drainMainQueue, nullptr);

    for (auto& hook : BVApp::willStart()) hook();
    setIcons();

    g.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The window keeps its themed background: the menu bar is drawn on it, with no background of its own.
    // On X the view has its own X window, so its frames never repaint the window under it.
    gtk_window_set_title(GTK_WINDOW(g.window), title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(g.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(g.window), GTK_WIN_POS_CENTER);
    g.accels = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(g.window), g.accels);
    g_signal_connect(g.window, "delete-event", G_CALLBACK(onDelete), nullptr);
    // On the window, ahead of its accelerators: Command keys go to the game.
    g_signal_connect(g.window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
    g_signal_connect(g.window, "key-release-event", G_CALLBACK(onKeyRelease), nullptr);
    g_signal_connect(g.window, "focus-out-event", G_CALLBACK(onFocusOut), nullptr);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g.menubar = gtk_menu_bar_new();
    g.view = gtk_drawing_area_new();
    gtk_widget_set_can_focus(g.view, TRUE);
    gtk_widget_add_events(g.view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(g.view, "draw", G_CALLBACK(drawView), nullptr);
    g_signal_connect(g.view, "button-press-event", G_CALLBACK(onButton), nullptr);
    g_signal_connect(g.view, "button-release-event", G_CALLBACK(onButton), nullptr);
    g_signal_connect(g.view, "motion-notify-event", G_CALLBACK(onMotion), nullptr);
    gtk_box_pack_start(GTK_BOX(box), g.menubar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), g.view, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(g.window), box);

    MenuBar::shared().setRebuild(rebuildMenus);
    MenuBar::shared().setFlash(flashHostBar);
    rebuildMenus();
    const Rect viewport = Screen::shared().viewport();
    g.scale = chooseScale(viewport, g.menubar);
    gtk_widget_set_size_request(g.view, static_cast<int>(g.scale * (viewport.right - viewport.left)),
                                static_cast<int>(g.scale * (viewport.bottom - viewport.top)));
    Cursors::shared().setHost(Cursors::Host{
        setHostCursor,
        [] { ++sGtk().hideLevel; restoreCursor(); },
        [] { if (sGtk().hideLevel > 0) --sGtk().hideLevel; restoreCursor(); },
        [] { sGtk().obscured = true; restoreCursor(); }});
    StandardFile::setPanels(StandardFile::Panels{openPanel, savePanel});
    HostPasteboard::setHost(writeClipboard, readClipboard);

    // A scripted run shows the window without taking the focus.
    if (std::getenv("BV_SCRIPT")) gtk_window_set_focus_on_map(GTK_WINDOW(g.window), FALSE);
    gtk_widget_show_all(g.window);
    gtk_widget_grab_focus(g.view);
    if (!std::getenv("BV_SCRIPT")) gtk_window_present(GTK_WINDOW(g.window));

    // Each publish asks for a refresh; the first shows whatever was drawn before the window opened.
    Screen::shared().onPublish = [previous = std::move(Screen::shared().onPublish)] {
        if (previous) previous();
        requestRefresh();
    };
    requestRefresh();
    g_signal_connect(g.window, "window-state-event", G_CALLBACK(onWindowState), nullptr);
    g_unix_signal_add(SIGTERM, onTerminate, nullptr);
    gdk_event_handler_set(onHostEvent, nullptr, nullptr);

    GameThread::start(std::move(game), [] {
        sGtk().gameDone = true;
        BVApp::exitProcess();
    });
    ScriptHost::start();
    gtk_main();
    BVApp::exitProcess();
}

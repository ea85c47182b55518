// wxGTK asks GDK for motion hints on every window: after a motion is delivered, GDK drops
// every motion the X server sends until wx has handled that one and asks for more, and the
// request counts only motions sent after the server has seen it. GDK keeps the motion that
// brings the pointer onto the canvas queued behind the crossing events it makes for it, so
// that motion is handled only when the next event arrives: the press, or the release when a
// drag comes back in over the edge. By then the server has sent the drag's next motion, which
// GDK drops; if the hand stops there, nothing moves and nothing is drawn until the next
// motion, and a release that follows ends the drag where the motion before the edge left it.
// Without hints GDK drops no motion: it only merges those that arrive within one frame.
#include "canvas/PointerMotion.h"

#include <wx/window.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

void DeliverEveryMotion(wxWindow& window)
{
#ifdef __WXGTK3__
    GtkWidget* widget = window.GetHandle();
    const int hint = GDK_POINTER_MOTION_HINT_MASK;
    if (GdkWindow* drawn = gtk_widget_get_window(widget))
        gdk_window_set_events(drawn,
                              static_cast<GdkEventMask>(gdk_window_get_events(drawn) & ~hint));
    else
        gtk_widget_set_events(widget, gtk_widget_get_events(widget) & ~hint);
#else
    static_cast<void>(window);
#endif
}

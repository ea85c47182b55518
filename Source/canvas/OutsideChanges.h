// The canvas draws only what changed since its last repaint, and it knows what its own event
// handlers change. Everything else that writes to the graph (the side panels, the menu
// commands, the toolbar, dialogs) runs in some event handler of another window. Rather than
// trust each such writer to say so, the canvas watches every event the application handles:
// one that reaches anything but the canvas makes the next repaint compare every node and link
// with what it drew. No writer can be forgotten; a harmless event costs one such comparison.
#ifndef KESTREL_OUTSIDECHANGES_H
#define KESTREL_OUTSIDECHANGES_H

#include <wx/eventfilter.h>

#include <functional>

class wxEvtHandler;

class OutsideChangeWatch : public wxEventFilter
{
public:
    /// Calls `noteAnyChange` for every event handled outside `canvas`, but for those that
    /// cannot change the graph (paints, idle time, pointer motion, windows made, moved,
    /// sized or destroyed).
    OutsideChangeWatch(const wxEvtHandler& canvas, std::function<void()> noteAnyChange);
    ~OutsideChangeWatch() override;
    OutsideChangeWatch(const OutsideChangeWatch&) = delete;
    OutsideChangeWatch& operator=(const OutsideChangeWatch&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    const wxEvtHandler& m_canvas;
    std::function<void()> m_noteAnyChange;
};

#endif

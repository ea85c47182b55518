/*
 * Listens to the application's events for as long as the object lives, and calls back for those
 * that might change the graph. The filter runs before the event's handlers, so the callback can
 * only note that a change may follow.
 */
#include "canvas/OutsideChanges.h"

#include <wx/event.h>

OutsideChangeWatch::OutsideChangeWatch(const wxEvtHandler& canvas,
                                       std::function<void()> noteAnyChange)
    : m_canvas(canvas), m_noteAnyChange(std::move(noteAnyChange))
{
    wxEvtHandler::AddFilter(this);
}

OutsideChangeWatch::~OutsideChangeWatch() { wxEvtHandler::RemoveFilter(this); }

int OutsideChangeWatch::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    const bool harmless =
        type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND || type == wxEVT_IDLE ||
        type == wxEVT_UPDATE_UI || type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW ||
        type == wxEVT_LEAVE_WINDOW || type == wxEVT_SET_CURSOR || type == wxEVT_NC_PAINT ||
        type == wxEVT_SIZE || type == wxEVT_MOVE || type == wxEVT_CREATE || type == wxEVT_DESTROY;
    // An event without an object counts as outside too.
    if (!harmless && event.GetEventObject() != &m_canvas)
        m_noteAnyChange();
    return Event_Skip;
}

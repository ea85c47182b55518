// Helpers for driving the side panels like a user: clicking buttons, choosing entries, and
// noticing that the canvas repainted.
#ifndef KESTREL_PANELTESTSUPPORT_H
#define KESTREL_PANELTESTSUPPORT_H

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <string>
#include <vector>

/// Sends the click of a real button to it, as the toolkit does.
inline void Click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

/// Selects entry `index` of the choice and sends the resulting wxEVT_CHOICE to it.
inline void Choose(wxChoice* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    event.SetString(choice->GetString(static_cast<unsigned>(index)));
    choice->HandleWindowEvent(event);
}

inline std::vector<std::string> Entries(const wxChoice* choice)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(choice->GetString(i).utf8_string());
    return entries;
}

/// The selected entry's text, or "<none>" when nothing is selected.
inline std::string SelectedEntry(const wxChoice* choice)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? "<none>" : choice->GetString(static_cast<unsigned>(selection)).utf8_string();
}

/// Counts the paint events a window receives (the window still paints as usual).
class PaintCounter
{
public:
    explicit PaintCounter(wxWindow* window) : m_window(window)
    {
        m_window->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
    }
    ~PaintCounter() { m_window->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int Count() const { return m_count; }

    /// Repaints the window and waits for that paint, so that paints requested earlier have
    /// all arrived; then starts counting from zero. Returns false when no paint came.
    bool Settle()
    {
        m_count = 0;
        m_window->Refresh();
        const bool painted = WaitForPaint();
        m_count = 0;
        return painted;
    }

    /// Processes events until a paint has arrived or `timeoutMs` passed.
    bool WaitForPaint(long timeoutMs = 5000)
    {
        wxStopWatch watch;
        while (m_count == 0 && watch.Time() < timeoutMs)
        {
            wxYield();
            wxMilliSleep(1);
        }
        return m_count > 0;
    }

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++m_count;
        event.Skip();
    }

    wxWindow* m_window;
    int m_count = 0;
};

#endif

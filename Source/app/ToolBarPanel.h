// The strip above the splitter whose buttons add nodes at the centre of the visible canvas.
#ifndef KESTREL_TOOLBARPANEL_H
#define KESTREL_TOOLBARPANEL_H

#include <wx/panel.h>

#include <string>

class wxButton;
class wxCommandEvent;
class wxStaticText;

// Created with `new` under a parent window, which then owns and destroys it; copying is disabled
// because a window cannot be duplicated.
class ToolBarPanel : public wxPanel
{
public:
    ToolBarPanel(wxWindow* parent, const wxString& name = wxPanelNameStr);
    ToolBarPanel(const ToolBarPanel&) = delete;
    ToolBarPanel& operator=(const ToolBarPanel&) = delete;

    virtual void OnCreateBranchNode(wxCommandEvent& event);
    virtual void OnCreateFunctionNode(wxCommandEvent& event);

    wxButton* GetBranchButton() const { return m_branchButton; }
    wxButton* GetFunctionButton() const { return m_functionButton; }

private:
    void CreateNodeAtViewCentre(const std::string& type);

    // Child windows of this panel, set by the constructor and destroyed by wxWidgets along with
    // it, so they are not deleted here.
    wxStaticText* m_caption = nullptr;
    wxButton* m_branchButton = nullptr;
    wxButton* m_functionButton = nullptr;
};

#endif

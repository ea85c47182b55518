// The properties panel: edits the type, label and head flag of the canvas's current node.
#ifndef KESTREL_CONTROLPANEL_H
#define KESTREL_CONTROLPANEL_H

#include <wx/panel.h>

class wxButton;
class wxChoice;
class wxCommandEvent;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;
struct Node;

class ControlPanel : public wxPanel
{
public:
    ControlPanel(wxWindow* parent, const wxString& name = wxPanelNameStr);
    ~ControlPanel() override;
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    /// Fills the type choice and the label field from `node`; does not repaint.
    void ShowNode(const Node* node);
    /// What UpdateLabel does with the label field's text: stores it as `node`'s label, or,
    /// when it is longer than a label may be, says so in a message box and keeps the label.
    /// (GTK's single-line field itself holds at most 65534 bytes.)
    bool ApplyLabel(Node& node, const wxString& text);

    virtual void OnNodeTypeChoice(wxCommandEvent& event);
    virtual void OnLabelEnter(wxCommandEvent& event);
    virtual void OnUpdateLabel(wxCommandEvent& event);
    virtual void OnSetRoot(wxCommandEvent& event);

    wxChoice* GetNodeTypeChoice() const { return m_nodeTypeChoice; }
    wxTextCtrl* GetLabelField() const { return m_labelField; }
    wxButton* GetUpdateButton() const { return m_updateButton; }
    wxButton* GetRootButton() const { return m_rootButton; }
    wxStaticText* GetHelpText() const { return m_helpText; }

private:
    wxStaticText* m_nodeTypeCaption = nullptr;
    wxChoice* m_nodeTypeChoice = nullptr;
    wxStaticLine* m_firstSeparator = nullptr;
    wxStaticText* m_labelCaption = nullptr;
    wxTextCtrl* m_labelField = nullptr;
    wxButton* m_updateButton = nullptr;
    wxStaticLine* m_secondSeparator = nullptr;
    wxButton* m_rootButton = nullptr;
    wxStaticLine* m_thirdSeparator = nullptr;
    wxStaticText* m_helpText = nullptr;
};

#endif

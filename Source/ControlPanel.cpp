/*
 * A bordered panel that clears the global pointer to itself on destruction; its node and event
 * handlers do nothing.
 */
#include "ControlPanel.h"

#include "AppGlobals.h"

ControlPanel::ControlPanel(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           name);
}

ControlPanel::~ControlPanel()
{
    // The pointer is left alone when it names another panel.
    if (gControlPanel == this)
        gControlPanel = nullptr;
}

void ControlPanel::ShowNode(const Node*) {}
void ControlPanel::OnNodeTypeChoice(wxCommandEvent&) {}
void ControlPanel::OnLabelEnter(wxCommandEvent&) {}
void ControlPanel::OnUpdateLabel(wxCommandEvent&) {}
void ControlPanel::OnSetRoot(wxCommandEvent&) {}

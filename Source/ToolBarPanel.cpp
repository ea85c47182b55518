/*
 * Builds the bar's window in two steps: the base is default-constructed, then Create makes the
 * bordered, tab-traversable child of the parent.
 */
#include "ToolBarPanel.h"

#include <wx/button.h>
#include <wx/stattext.h>

ToolBarPanel::ToolBarPanel(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           name);
}

void ToolBarPanel::OnCreateBranchNode(wxCommandEvent&) {}
void ToolBarPanel::OnCreateFunctionNode(wxCommandEvent&) {}
void ToolBarPanel::CreateNodeAtViewCentre(const std::string&) {}

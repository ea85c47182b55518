/*
 * Turns clicks on two buttons into new nodes. Each handler passes a node type to
 * CreateNodeAtViewCentre, which adds a node of that type to gNodeGraph and, when a canvas exists,
 * positions it from the canvas's client size and pan offset.
 */
#include "app/ToolBarPanel.h"

#include "app/AppGlobals.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ToolBarPanel::ToolBarPanel(wxWindow* parent, const wxString& name)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           name);
    SetSizeHints(wxDefaultSize, wxDefaultSize);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);

    m_caption = new wxStaticText(this, wxID_ANY, "Create Nodes:", wxDefaultPosition, wxDefaultSize,
                                 0, wxStaticTextNameStr);
    m_caption->Wrap(-1);
    sizer->Add(m_caption, 0, wxALL, 5);

    m_branchButton = new wxButton(this, wxID_ANY, "CreateBranchNode", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, wxButtonNameStr);
    sizer->Add(m_branchButton, 0, wxALL, 5);

    m_functionButton = new wxButton(this, wxID_ANY, "CreateFunctionNode", wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, wxButtonNameStr);
    sizer->Add(m_functionButton, 0, wxALL, 5);

    SetSizer(sizer);
    Layout();

    // A pointer to a virtual member dispatches through the vtable, so a derived class's
    // overrides receive the clicks.
    Bind(wxEVT_BUTTON, &ToolBarPanel::OnCreateBranchNode, this, m_branchButton->GetId());
    Bind(wxEVT_BUTTON, &ToolBarPanel::OnCreateFunctionNode, this, m_functionButton->GetId());

    Refresh();
}

void ToolBarPanel::OnCreateBranchNode(wxCommandEvent& WXUNUSED(event))
{
    // Only a starting type: it is one of the branch types the properties panel offers, so the user
    // can change it there.
    CreateNodeAtViewCentre("Selector");
}

void ToolBarPanel::OnCreateFunctionNode(wxCommandEvent& WXUNUSED(event))
{
    CreateNodeAtViewCentre(kFunctionNodeType);
}

void ToolBarPanel::CreateNodeAtViewCentre(const std::string& type)
{
    // The node is created even without a canvas; it then keeps the position it was created with.
    Node* node = gNodeGraph.CreateNode(type);
    if (gSpriteSheetPanel == nullptr)
        return;

    // The top-left corner of the new node lands on the centre of the visible canvas.
    const wxSize client = gSpriteSheetPanel->GetClientSize();
    const wxPoint& pan = gSpriteSheetPanel->m_panOffset;
    // The canvas shows a node at its position plus the pan, so the pan is subtracted: an 800 by
    // 600 canvas panned by (100, -50) gives (300, 350). Halves are cut off, so a width of 801
    // counts as 400.
    node->SetPosition(wxPoint(static_cast<int>(client.GetWidth() * 0.5) - pan.x,
                              static_cast<int>(client.GetHeight() * 0.5) - pan.y));
}

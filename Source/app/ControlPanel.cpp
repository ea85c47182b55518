/*
 * Shows the canvas's current node and writes the user's edits back into it. Data comes in through
 * ShowNode, which refills the type choice and the label field from a node. It goes out through the
 * choice and button handlers, which ask LiveCurrentNode for the target at the moment of the event
 * and then repaint the canvas. The panel keeps no pointer to the node it last showed, so an edit
 * goes to whatever node the canvas holds as current by then. Without a canvas or a live node, type
 * and label edits change nothing.
 */
#include "app/ControlPanel.h"

#include "app/AppGlobals.h"
#include "app/HelpText.h"
#include "model/Node.h"
#include "canvas/SpriteSheetPanel.h"
#include "text/TextConv.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>
#include <utility>

namespace
{
// Offered only until the first node is shown: "Function" is not the function node type, and
// "Random Selector" (with the space) differs from "RandomSelector".
const wxString kInitialTypes[] = {"Function", "Selector",       "RandomSelector",
                                  "Sequence", "RandomSequence", "Random Selector"};
// Offered for a node that is not a function node. OnNodeTypeChoice stores the picked string as the
// node's type, so the spelling here is what the model receives.
const wxString kBranchTypes[] = {"Selector", "RandomSelector", "Sequence", "RandomSequence"};

/// The canvas's current node, or nullptr when there is none or it has been deleted.
Node* LiveCurrentNode()
{
    if (gSpriteSheetPanel == nullptr)
        return nullptr;
    Node* node = gSpriteSheetPanel->m_currentNode;
    return node != nullptr && !node->IsDeleted() ? node : nullptr;
}

// Erases and repaints the whole canvas; does nothing when no canvas exists.
void RefreshCanvas()
{
    if (gSpriteSheetPanel != nullptr)
        gSpriteSheetPanel->Refresh(true, nullptr);
}
} // namespace

ControlPanel::ControlPanel(wxWindow* parent, const wxString& name)
{
    // The base was default-constructed, so the window exists only from here on; the child controls
    // need it as their parent and must come after.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE | wxTAB_TRAVERSAL,
           name);

    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_nodeTypeCaption = new wxStaticText(this, wxID_ANY, "NodeType:", wxDefaultPosition,
                                         wxDefaultSize, 0, wxStaticTextNameStr);
    m_nodeTypeCaption->Wrap(-1);
    sizer->Add(m_nodeTypeCaption, 0, wxALL, 5);

    m_nodeTypeChoice =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, std::size(kInitialTypes),
                     kInitialTypes, 0, wxDefaultValidator, wxChoiceNameStr);
    m_nodeTypeChoice->SetSelection(0);
    sizer->Add(m_nodeTypeChoice, 0, wxALL, 5);

    m_firstSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxLI_HORIZONTAL, wxStaticLineNameStr);
    // wxEXPAND and wxALL come from different enums, so one is cast to int to make the OR plain
    // integer arithmetic.
    sizer->Add(m_firstSeparator, 0, static_cast<int>(wxEXPAND) | wxALL, 5);

    m_labelCaption = new wxStaticText(this, wxID_ANY, "Label:", wxDefaultPosition, wxDefaultSize, 0,
                                      wxStaticTextNameStr);
    m_labelCaption->Wrap(-1);
    sizer->Add(m_labelCaption, 0, wxALL, 5);

    // Single line and without wxTE_PROCESS_ENTER: Enter never applies the label.
    m_labelField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxSize(150, 100), 0, wxDefaultValidator, wxTextCtrlNameStr);
    sizer->Add(m_labelField, 0, wxALL, 5);

    m_updateButton = new wxButton(this, wxID_ANY, "UpdateLabel", wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, wxButtonNameStr);
    sizer->Add(m_updateButton, 0, wxALL, 5);

    m_secondSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxLI_HORIZONTAL, wxStaticLineNameStr);
    sizer->Add(m_secondSeparator, 0, static_cast<int>(wxEXPAND) | wxALL, 5);

    m_rootButton = new wxButton(this, wxID_ANY, "Set Root", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, wxButtonNameStr);
    sizer->Add(m_rootButton, 0, wxALL, 5);

    m_thirdSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxLI_HORIZONTAL, wxStaticLineNameStr);
    sizer->Add(m_thirdSeparator, 0, static_cast<int>(wxEXPAND) | wxALL, 5);

    m_helpText = new wxStaticText(this, wxID_ANY, kCanvasHelpText, wxDefaultPosition, wxDefaultSize,
                                  0, wxStaticTextNameStr);
    m_helpText->Wrap(-1);
    sizer->Add(m_helpText, 0, wxALL, 5);

    SetSizer(sizer);
    Layout();

    // Pointers to virtual members dispatch through the vtable, so a derived class's
    // overrides receive the events. The panel binds by control id rather than on the
    // controls: wxTextCtrl refuses a wxEVT_TEXT_ENTER binding (with an assertion) unless it
    // has wxTE_PROCESS_ENTER, which the label field deliberately lacks.
    Bind(wxEVT_CHOICE, &ControlPanel::OnNodeTypeChoice, this, m_nodeTypeChoice->GetId());
    Bind(wxEVT_TEXT_ENTER, &ControlPanel::OnLabelEnter, this, m_labelField->GetId());
    Bind(wxEVT_BUTTON, &ControlPanel::OnUpdateLabel, this, m_updateButton->GetId());
    Bind(wxEVT_BUTTON, &ControlPanel::OnSetRoot, this, m_rootButton->GetId());
}

ControlPanel::~ControlPanel()
{
    // Only the registered panel clears the pointer, so destroying another ControlPanel leaves it
    // set.
    if (gControlPanel == this)
        gControlPanel = nullptr;
}

void ControlPanel::ShowNode(const Node* node)
{
    // A null node leaves the controls showing what they showed before.
    if (node == nullptr)
        return;

    // The entries are rebuilt for each node because the two kinds offer different types: a
    // function node gets its single type, so the list gives the user no way to turn it into a
    // branch node or back.
    m_nodeTypeChoice->Clear();
    if (node->IsFunction())
        m_nodeTypeChoice->Append(kFunctionNodeType);
    else
        m_nodeTypeChoice->Append(std::size(kBranchTypes), kBranchTypes);
    // Case-insensitive: "selector" shows "Selector"; no match leaves nothing selected.
    m_nodeTypeChoice->SetSelection(m_nodeTypeChoice->FindString(ToWide(node->NodeType()), false));

    m_labelField->Clear();
    m_labelField->SetValue(ToWide(node->NodeText()));
}

void ControlPanel::OnNodeTypeChoice(wxCommandEvent& event)
{
    Node* node = LiveCurrentNode();
    const int index = event.GetSelection();
    // A function node keeps its type whatever is picked. The index check keeps wxNOT_FOUND, which
    // is -1, and positions past the end away from GetString.
    if (node != nullptr && !node->IsFunction() && index >= 0 &&
        static_cast<unsigned>(index) < m_nodeTypeChoice->GetCount())
        node->SetNodeType(ToNarrow(m_nodeTypeChoice->GetString(static_cast<unsigned>(index))));
    RefreshCanvas();
}

void ControlPanel::OnLabelEnter(wxCommandEvent& WXUNUSED(event)) {}

bool ControlPanel::ApplyLabel(Node& node, const wxString& text)
{
    std::string label = ToNarrow(text);
    // The limit applies to the converted bytes, not to the characters: in a UTF-8 locale a label
    // of 10 'é' counts as 20.
    if (label.size() > kMaxNodeTextBytes)
    {
        wxMessageBox(wxString::Format("The label is not changed: it has %zu bytes, and a label may "
                                      "have at most %zu bytes.",
                                      label.size(), kMaxNodeTextBytes),
                     "Label too long", wxOK | wxICON_ERROR, this);
        return false;
    }
    node.SetNodeText(std::move(label));
    return true;
}

void ControlPanel::OnUpdateLabel(wxCommandEvent& WXUNUSED(event))
{
    // The result is ignored: after a refused label the message box has told the user, and the
    // typed text stays in the field to be shortened.
    if (Node* node = LiveCurrentNode())
        ApplyLabel(*node, m_labelField->GetValue());
    RefreshCanvas();
}

void ControlPanel::OnSetRoot(wxCommandEvent& WXUNUSED(event))
{
    // With no live current node this passes nullptr, so MakeOnlyHead must accept it.
    gNodeGraph.MakeOnlyHead(LiveCurrentNode());
    RefreshCanvas();
}

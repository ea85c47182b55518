/*
 * Builds the main window and runs the project commands from its menus. The constructor creates the
 * properties panel and the canvas, registers both in the global pointers and connects them, so
 * that the canvas can hand a node to ShowNode. The file commands share gNodeGraph and
 * m_projectPath: LoadProject and WriteProject take their file from that member, so OnOpen and
 * OnSaveAs set it first and put the old value back when the operation fails. Load, save and export
 * failures arrive as error texts and are turned into message boxes here.
 */
#include "app/MainFrame.h"

#include "app/AppGlobals.h"
#include "files/AtomicFile.h"
#include "app/ControlPanel.h"
#include "files/FileCommands.h"
#include "app/HelpText.h"
#include "app/Ids.h"
#include "text/MessageText.h"
#include "model/Node.h"
#include "files/ProjectReader.h"
#include "files/ProjectWriter.h"
#include "canvas/SpriteSheetPanel.h"
#include "text/TextConv.h"
#include "app/ToolBarPanel.h"
#include "files/XmlExport.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <cstring>
#include <iostream>
#include <new>

namespace
{
wxString FileNameOf(const wxString& path) { return wxFileName(path).GetFullName(); }

/// A reason from the model for a message box. Reasons may quote labels, whose bytes need not
/// convert in the current locale; a message must never come out empty.
wxString ReasonText(const std::string& reason)
{
    wxString text = ToWide(reason);
    if (text.empty() && !reason.empty())
        text = wxString::FromUTF8(reason.data(), reason.size());
    // The last resort cannot fail, since it maps each byte to one character: a lone byte 0xE9,
    // which is not valid UTF-8, comes out as 'é'.
    if (text.empty() && !reason.empty())
        text = wxString::From8BitData(reason.data(), reason.size());
    return text;
}

/// An error box whose text wraps to fit the screen, however long the paths it quotes.
void ShowFileError(const wxString& message, const wxString& caption, wxWindow* parent)
{
    wxMessageBox(WrappableMessage(message), caption, wxOK | wxICON_ERROR, parent);
}

const char* const kUnconvertiblePath =
    "the file name cannot be written in the file system's encoding";
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(ID_NEW, MainFrame::OnNew)
    EVT_MENU(ID_OPEN, MainFrame::OnOpen)
    EVT_MENU(ID_SAVE, MainFrame::OnSave)
    EVT_MENU(ID_SAVE_AS, MainFrame::OnSaveAs)
    EVT_MENU(ID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(ID_EXPORT, MainFrame::OnExport)
    EVT_MENU(wxID_EXIT, MainFrame::OnExit)
wxEND_EVENT_TABLE();
// clang-format on

MainFrame::MainFrame(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE, "frame")
{
    {
        // No icon resource ships with the editor; the load fails and the window keeps the
        // platform's icon. On GTK the failed load would log errors that pop up at idle.
        wxLogNull noLog;
        const wxIcon icon("wxICON_AAA", wxBITMAP_TYPE_ICO_RESOURCE);
        if (icon.IsOk())
            SetIcon(icon);
    }

    BuildMenus();

    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    SetStatusText("Welcome to Kestrel Behavior Tree Editor!", 0);

    SetSizeHints(wxDefaultSize, wxDefaultSize);

    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_toolBarPanel = new ToolBarPanel(this);
    sizer->Add(m_toolBarPanel, 0, wxEXPAND, 5);

    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
    // The sash gets its position once, at the splitter's first idle event; SplitVertically below
    // only gives a provisional one.
    m_splitter->Bind(wxEVT_IDLE, &MainFrame::OnSplitterIdle, this);
    auto* controlPanel = new ControlPanel(m_splitter);
    gControlPanel = controlPanel;

    auto* canvas = new SpriteSheetPanel(m_splitter);
    gSpriteSheetPanel = canvas;
    canvas->SetCurrentNodeShower([](Node* node) {
        // The global is read on each call rather than captured, so a call after the panel's
        // destruction does nothing.
        if (gControlPanel != nullptr)
            gControlPanel->ShowNode(node);
    });
    // The canvas is destroyed with the frame; the pointer must not outlive it.
    canvas->Bind(wxEVT_DESTROY, [canvas](wxWindowDestroyEvent& event) {
        // Destroy events travel up from child windows, so the object is compared to act only on
        // the canvas's own destruction.
        if (event.GetEventObject() == canvas && gSpriteSheetPanel == canvas)
            gSpriteSheetPanel = nullptr;
        event.Skip();
    });

    m_splitter->SplitVertically(controlPanel, canvas, 0);

    sizer->Add(m_splitter, 1, wxEXPAND, 5);
    SetSizer(sizer);
    Layout();
    Centre(wxBOTH);

    Bind(wxEVT_SIZE, &MainFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);

    m_projectPath = kDefaultProjectPath;
}

MainFrame::~MainFrame() = default;

// The text after each tab is the keyboard shortcut. The menus pass to the menu bar and the menu
// bar to the frame, so none of them is deleted here.
void MainFrame::BuildMenus()
{
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_NEW, "&New File...\tCtrl-N", "New File");
    fileMenu->Append(ID_OPEN, "&Open...\tCtrl-O", "Open File");
    fileMenu->Append(ID_SAVE, "&Save...\tCtrl-S", "Save File");
    fileMenu->Append(ID_SAVE_AS, "&Save As...\tCtrl-Shift-S", "Save As File");
    fileMenu->Append(ID_EXPORT, "&Export As...\tCtrl-E", "Export XML");
    fileMenu->AppendSeparator();
    fileMenu->Append(wxID_EXIT, wxString(), wxString());

    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_ABOUT, "&About...", "About");

    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "&File");
    menuBar->Append(helpMenu, "&Help");
    SetMenuBar(menuBar);
}

void MainFrame::OnSplitterIdle(wxIdleEvent& WXUNUSED(event))
{
    const wxSize client = GetClientSize();
    m_splitter->SetSashPosition(client.GetHeight() / 3, true);
    // Runs once: after unbinding itself it no longer overrides a sash position the user has
    // dragged.
    m_splitter->Unbind(wxEVT_IDLE, &MainFrame::OnSplitterIdle, this);
}

void MainFrame::OnSize(wxSizeEvent& WXUNUSED(event))
{
    Refresh();
    // The event is not skipped, so the frame's default layout on resize does not run and has to be
    // done here.
    Layout();
}

// Close(false) sends a close event that may be vetoed, so the menu command asks the same question
// as the window's close button.
void MainFrame::OnExit(wxCommandEvent& WXUNUSED(event)) { Close(false); }

void MainFrame::OnClose(wxCloseEvent& event)
{
    wxMessageDialog dialog(nullptr, "Are you sure to quit?", "Quitting..",
                           wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    const int answer = dialog.ShowModal();
    // Handling the close event keeps wxWidgets from destroying the frame by itself, so Yes must
    // call Destroy. No vetoes the close where that is allowed, which tells the caller of Close
    // that the window stays.
    if (answer == wxID_YES)
        Destroy();
    else if (event.CanVeto())
        event.Veto();
}

// Keeps path and title in step: '/work/ai.json' gives the title 'Kestrel Behavior Tree Project -
// ai.json'.
void MainFrame::SetProjectFile(const wxString& path)
{
    m_projectPath = path;
    SetTitle(kTitlePrefix + FileNameOf(path));
}

wxString MainFrame::ChooseFile(const wxString& message, const wxString& folder,
                               const wxString& wildcard, long style)
{
    wxFileDialog dialog(this, message, folder, wxString(), wildcard, style, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    // wxGTK ignores the name given to the constructor.
    dialog.SetName("filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

void MainFrame::OnNew(wxCommandEvent& WXUNUSED(event))
{
    if (wxMessageBox(wxGetTranslation("Proceed with new File?"), wxGetTranslation("Please confirm"),
                     wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    // Back to the folder path, so the next Save asks for a file name instead of overwriting the
    // previous project.
    m_projectPath = kDefaultProjectPath;
    SetTitle(wxGetTranslation(kUntitledTitle));
    gNodeGraph.Clear();
}

void MainFrame::OnOpen(wxCommandEvent& WXUNUSED(event))
{
    if (wxMessageBox(wxGetTranslation("Proceed open existing project?"),
                     wxGetTranslation("Please confirm"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;

    const wxString path =
        ChooseFile(wxGetTranslation("Open Behavior Trees Json Files"), kDefaultProjectPath,
                   "Json files (*.json)|*.json", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty())
        return;

    // Checked before any state changes, so a file that cannot be opened leaves path, title and
    // graph alone.
    if (!CanOpenProjectFile(ToFileSystemPath(path)))
    {
        wxLogError("%s", WrappableMessage(wxString::Format("Cannot open file '%s'.", path)));
        return;
    }

    // A file that does not load must not become the current project: the next Save would
    // overwrite it with the old graph.
    const wxString previousPath = m_projectPath;
    // LoadProject reads m_projectPath, so it is set before the outcome is known; the title follows
    // only on success and needs no undoing.
    m_projectPath = path;
    if (LoadProject())
        SetProjectFile(path);
    else
        m_projectPath = previousPath;
}

bool MainFrame::LoadProject()
{
    ProjectLoadResult result;
    const std::string path = ToFileSystemPath(m_projectPath);
    if (path.empty())
    {
        // Marks the failure as one where no content was read, so it is not printed as a parse
        // error below.
        result.unreadable = true;
        result.error = kUnconvertiblePath;
    }
    else
        result = OpenProjectFile(path, gNodeGraph);
    if (!result.ok)
    {
        if (!result.unreadable)
            std::cout << "PARSE ERROR\n" << std::flush;
        // When called from OnOpen, m_projectPath still names the file that failed, since the old
        // path is restored only after this returns.
        ShowFileError(OpenFailedMessage(FileNameOf(m_projectPath), ReasonText(result.error)),
                      "Open failed", this);
        return false;
    }
    return true;
}

bool MainFrame::WriteProject()
{
    // Preset for a path that converts to an empty string; the other ways to fail overwrite it.
    std::string error = kUnconvertiblePath;
    const std::string path = ToFileSystemPath(m_projectPath);
    if (!path.empty())
    {
        // The writer's scope ends before any message: its temporary file is gone by then.
        AtomicFileWriter writer(path);
        try
        {
            if (writer.IsOpen())
            {
                // The file holds every node's size, which the canvas measures only as needed.
                if (gSpriteSheetPanel != nullptr)
                    gSpriteSheetPanel->SizeEveryNode();
                SaveProjectJson(writer.Stream());
                if (writer.Commit())
                    return true;
            }
            error = writer.Error();
        }
        catch (const std::bad_alloc&)
        {
            // Running out of memory while the project is sized or written is reported like a file
            // error instead of escaping the handler.
            error = std::strerror(ENOMEM);
        }
    }
    ShowFileError(
        wxString::Format("Cannot save the project to '%s':\n%s", m_projectPath, ReasonText(error)),
        "Save failed", this);
    return false;
}

void MainFrame::OnSave(wxCommandEvent& event)
{
    // Until a project file has been chosen, the path is the projects folder itself.
    if (m_projectPath == kDefaultProjectPath)
    {
        OnSaveAs(event);
        return;
    }
    WriteProject();
}

void MainFrame::OnSaveAs(wxCommandEvent& WXUNUSED(event))
{
    const wxString path = ChooseFile(wxGetTranslation("Save File As _?"), kDefaultProjectPath,
                                     wxGetTranslation("Json files (*.json)|*.json"),
                                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return;
    const wxString previousPath = m_projectPath;
    // Kept apart from the path because it cannot be derived from it: with no file chosen the title
    // ends in 'untitled *', while SetProjectFile would make it end in 'Arborist'.
    const wxString previousTitle = GetTitle();
    // WriteProject takes its target from m_projectPath, so the switch comes before the write.
    SetProjectFile(path);
    if (!WriteProject())
    {
        // The chosen file was not written, so it does not become the current project.
        m_projectPath = previousPath;
        SetTitle(previousTitle);
    }
}

void MainFrame::OnExport(wxCommandEvent& WXUNUSED(event))
{
    const wxString path =
        ChooseFile(wxGetTranslation("Export As _?"), kDefaultExportDir,
                   wxGetTranslation("XML files (*.xml)|*.xml"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (path.empty())
        return;
    const std::string narrow = ToFileSystemPath(path);
    // An export leaves m_projectPath alone, so a later Save still goes to the project file. A path
    // that cannot be converted yields a result that is neither ok nor refused and ends in the file
    // error box.
    const ExportResult result = narrow.empty() ? ExportResult{false, false, kUnconvertiblePath}
                                               : ExportProjectFile(narrow, gNodeGraph);
    if (result.ok)
        return;
    if (result.refused)
        wxMessageBox(WrappableMessage(ReasonText(result.error)), kExportErrorCaption,
                     wxOK | wxCENTRE, nullptr);
    else
        ShowFileError(ExportFailedMessage(path, ReasonText(result.error)), "Export failed", this);
}

void MainFrame::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    // The first text becomes a wxString because two C strings cannot be joined with +.
    wxMessageBox(wxString(kCanvasHelpText) + kAboutFilesText, "Kestrel Behavior Tree Editor",
                 wxOK | wxICON_INFORMATION, nullptr);
}

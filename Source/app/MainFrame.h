// The main window: menus, status bar, the creation strip above a splitter with the
// properties panel and the canvas, and the File and Help commands.
#ifndef KESTREL_MAINFRAME_H
#define KESTREL_MAINFRAME_H

#include <wx/frame.h>
#include <wx/string.h>

#include <string>

class wxSplitterWindow;
class wxCommandEvent;
class wxIdleEvent;
class wxSizeEvent;
class wxCloseEvent;
class ToolBarPanel;

/// Title prefix before the project file's name.
inline constexpr const char* kTitlePrefix = "Kestrel Behavior Tree Project - ";
inline constexpr const char* kUntitledTitle = "Kestrel Behavior Tree Project - untitled *";
/// m_projectPath until a project file is chosen; also the project dialogs' folder.
inline constexpr const char* kDefaultProjectPath = "../Arborist";
inline constexpr const char* kDefaultExportDir = "../Resource/XML/BehaviourTree";

class MainFrame : public wxFrame
{
public:
    MainFrame(const wxString& title, const wxSize& size);
    ~MainFrame() override;
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    /// Reads the project named by m_projectPath into the graph. On failure the graph is
    /// unchanged, the user is told why, and false is returned.
    bool LoadProject();

    const wxString& GetProjectPath() const { return m_projectPath; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    ToolBarPanel* GetToolBarPanel() const { return m_toolBarPanel; }

private:
    // Event handlers; these functions should not be virtual.
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnSplitterIdle(wxIdleEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);

    void BuildMenus();
    void SetProjectFile(const wxString& path);
    /// Shows a file dialog; returns the chosen path, or an empty string when cancelled.
    wxString ChooseFile(const wxString& message, const wxString& folder, const wxString& wildcard,
                        long style);
    /// Writes the project to m_projectPath; reports a failure and returns false.
    bool WriteProject();

    wxSplitterWindow* m_splitter = nullptr;
    ToolBarPanel* m_toolBarPanel = nullptr;
    wxString m_projectPath;

    wxDECLARE_EVENT_TABLE();
};

#endif

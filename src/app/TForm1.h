#pragma once

#include "app/DroppedItem.h"
#include "app/PictureHints.h"
#include "app/ScreenCursor.h"
#include "app/ThrottledEventPump.h"
#include "app/desktop/DocumentOpener.h"
#include "app/desktop/TextEditor.h"
#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"

#include <QWidget>

#include <functional>
#include <type_traits>

class CommandRunner;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class HiddenTextList;
class FocusMarker;
class QKeySequence;
class QLabel;
class QPushButton;
class QScrollArea;
class THETreeView;
class TwoPanelStatusBar;

namespace vl::layout {
class TLayoutPanel;
}

// The main window: the file-browser controls, the command buttons, the picture preview
// and the two outline trees, arranged by three layout panels. It binds every control to
// the theme commands and offers them its status panels, cursor and dialogs.
class TForm1 : public QWidget, public vl::CommandHost
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 664;
    static constexpr int kClientHeight = 482;

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Start: looks up the theme folder and moves the folder list there.
    void FormCreate();
    // The same when a theme file or folder was named at start: the folder list moves to that
    // at once, so the lookup's errors go to status panel 1 instead of a box.
    void FormCreateForNamedTheme();
    // In place of the lookup: the theme folder is given.
    void SetThemeDir(const std::string &folder); // the bytes of the folder's name
    void SetThemeDir(const QString &folder);
    // A theme file given at start (or dropped): its folder is opened and the file selected,
    // as a user would click it. The path is the bytes of the file's name, so that a name that
    // is not UTF-8 opens too; the text form is for names that are text.
    void OpenThemeFile(const std::string &path);
    void OpenThemeFile(const QString &path);
    // A theme file or a folder named at start: a folder opens in the folder list.
    void OpenNamedTheme(const std::string &path);
    // The program ends: the theme folder is forgotten.
    void FormDestroy();

    vl::ThemeWorkspace &Workspace() { return workspace_; }
    CommandRunner &Runner() const { return *runner_; }
    // Replaces the desktop's document opener (tests). An opener that returns nothing is taken
    // to have opened every document.
    // One that takes texts gets the names as UTF-8 text.
    template <typename Opener> void SetDocumentOpener(Opener opener)
    {
        if constexpr (!std::is_invocable_v<Opener &, std::string, std::string>) {
            SetDocumentOpener([opener](const std::string &file, const std::string &folder) mutable {
                return opener(QString::fromStdString(file), QString::fromStdString(folder));
            });
        } else if constexpr (std::is_void_v<
                                 std::invoke_result_t<Opener &, std::string, std::string>>) {
            opener_ = [opener](const std::string &file, const std::string &folder) mutable {
                opener(file, folder);
                return true;
            };
        } else {
            opener_ = std::move(opener);
        }
    }

    // Event handlers.
    void FileListBox1DblClick(const std::string &path); // the bytes of the file's name
    void FileListBox1DblClick(const QString &path);
    void AnalyseClick();
    void AddToTreeClick();
    void Button1Click();
    void AddTexttoIDClick();
    void AddPropertiesClick();
    void ExporttofileClick();
    void ObjectPropsClick();
    void ObjectPropsKeyPress();
    void ObjectPropsKeyUp();
    void ObjectPropsMouseDown(Qt::MouseButton button);
    // The report on the theme file last read, in a dialog ("Problems..." of TreeView1's
    // context menu).
    void ShowProblems();
    // The theme file last read without error; empty before.
    const QString &ThemePath() const { return themePath_; }

    // vl::CommandHost
    void ShowStatus(vl::StatusPanel panel, const std::string &text) override;
    void SetCursor(vl::CursorShape shape) override;
    void ProcessEvents() override;
    void SetCommandEnabled(vl::ThemeCommand button, bool enabled) override;
    void ShowMessage(const std::string &text) override;
    void ShellLaunch(const std::string &file, const std::string &parameters,
                     const std::string &folder, int showMode) override;
    void ExpandAll(const vl::OutlineTree &tree) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The controls, named as in the window description.
    vl::layout::TLayoutPanel *LayoutPanel1 = nullptr;
    HiddenTextList *CheckList = nullptr;
    vl::layout::TLayoutPanel *LayoutPanel2 = nullptr;
    DriveComboBox *DriveComboBox1 = nullptr;
    DirectoryListBox *DirectoryListBox1 = nullptr;
    FilterComboBox *FilterComboBox1 = nullptr;
    QPushButton *Analyse = nullptr;
    QPushButton *AddToTree = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Exporttofile = nullptr;
    FileListBox *FileListBox1 = nullptr;
    HiddenTextList *ObjectList = nullptr;
    QPushButton *AddTexttoID = nullptr;
    QPushButton *AddProperties = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *VLImage = nullptr;
    vl::layout::TLayoutPanel *LayoutPanel3 = nullptr;
    HiddenTextList *ThemeList = nullptr;
    THETreeView *TreeView1 = nullptr;
    THETreeView *ObjectProps = nullptr;
    TwoPanelStatusBar *StatusBar1 = nullptr;

    void SetUpWindow();
    void CreateLayoutPanel1();
    void CreateLayoutPanel2();
    void CreateLayoutPanel3();
    void CreateStatusBar();
    // Names the control and puts it at its design bounds (the window description's table).
    void Place(QWidget *control, const QString &name);
    QPushButton *CreateButton(QWidget *parent, const QString &name, const QString &caption,
                              bool visible, bool enabled);
    void BindEvents();
    // Shortcuts, the Tab order, names for assistive tools and a visible focus.
    void SetUpKeyboard();
    void AddShortcut(QPushButton *button, const QKeySequence &keys, const QString &what);
    void NameControls();
    bool RunCommand(const std::function<void()> &command);
    // The memory budget the report keeps to: 0 for the default.
    std::size_t ReportBudget() const;
    // Runs an analysis command; when it fails on the theme's text, status panel 1 says why,
    // in the words of the report.
    void RunExplainedCommand(const std::function<void()> &command);
    void ShowFailureCause();
    void MoveToFolder(const std::string &folder);
    void LookUpThemeFolder();
    // The bytes of the theme the report is about, when the window holds them.
    std::shared_ptr<const std::string> ReadThemeBytes() const;
    void PreviewSelectedImage();
    void EditSelectedImage(Qt::MouseButton button);
    QPushButton *ButtonOf(vl::ThemeCommand button) const;
    void ShowTreeMenu(const QPoint &at);
    void ShowPropertiesMenu(const QPoint &at);
    void CommandStarted();
    void CommandEnded();
    // The item a drag carries when the window takes it; the event is accepted or refused.
    DroppedItem AcceptDrag(QDropEvent &event) const;
    void OpenDropped(const DroppedItem &item);

    vl::ThemeWorkspace workspace_;
    vl::ThemeCommands commands_;
    ScreenCursor cursor_;
    ThrottledEventPump eventPump_;
    DocumentOpener opener_ = OpenWithDesktop;
    TextEditor editor_;
    CommandRunner *runner_ = nullptr;
    FocusMarker *focusMarker_ = nullptr;
    bool closePending_ = false;
    QString themePath_;
    PictureHints pictureHints_;
    // The picture whose preview failed last, for the entry then selected: reported once until
    // the user clicks or presses a key on the tree again, so that no box can bring itself back.
    struct FailedPreview
    {
        const vl::OutlineNode *node = nullptr;
        std::string path;
    };
    FailedPreview failedPreview_;
    bool treeInputSinceFailure_ = true;
};

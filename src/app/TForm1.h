#pragma once

#include "app/DroppedItem.h"
#include "app/PictureHints.h"
#include "app/PictureThumbnails.h"
#include "app/ScreenCursor.h"
#include "app/ThemeReloader.h"
#include "app/ThrottledEventPump.h"
#include "app/desktop/DocumentOpener.h"
#include "app/desktop/TextEditor.h"
#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/analysis/ThemeWorkspace.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

class CommandRunner;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class HiddenTextList;
class FocusMarker;
class QAction;
class QKeySequence;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class THETreeView;
class TreeFinder;
class TwoPanelStatusBar;

namespace vl::layout {
class TLayoutPanel;
}

// The main window: the file-browser controls, the command buttons, the picture preview
// and the two outline trees, arranged by three layout panels. It binds every control to
// the theme commands and offers them its status panels, cursor and dialogs.
class TForm1 : public QWidget, public vl::CommandHost, private ReloadHost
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
    // Follows the theme file read and reads it again (tests, the benchmark).
    ThemeReloader &Reloader() const { return *reloader_; }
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
    // in the words of the report. Returns whether it ran without error.
    bool RunExplainedCommand(const std::function<void()> &command);
    void ShowFailureCause();
    // The handlers' commands; each returns whether it ran without error.
    bool ReadThemeFile(const std::string &path);
    bool RunAnalyse();
    bool RunAddProperties();
    // The reload on F5 or on a change of the file, with its entries in the left tree's menu.
    void BindReload();

    // ReloadHost
    bool Busy() const override;
    bool EditingInPlace() const override;
    QString RunStep(ReloadHost::Step step, const std::string &path, bool quiet) override;
    OutlineViewStates CaptureView() const override;
    void RestoreView(const OutlineViewStates &states) override;
    void ShowNote(const QString &text) override;
    bool ConfirmDroppingEdits() override;
    void MoveToFolder(const std::string &folder);
    void LookUpThemeFolder();
    // The bytes of the theme the report is about, when the window holds them.
    std::shared_ptr<const std::string> ReadThemeBytes() const;
    void PreviewSelectedImage();
    void EditSelectedImage(Qt::MouseButton button);
    QPushButton *ButtonOf(vl::ThemeCommand button) const;
    void ShowTreeMenu(const QPoint &at);
    void ShowPropertiesMenu(const QPoint &at);
    // The entries both trees' menus offer after their own, for the tree the menu is for.
    void AddOutlineActions(QMenu &menu, THETreeView &tree);
    void EndOutlineMenu();
    // "Open at Line" (Ctrl+E): the theme in the author's text editor at the node's line.
    void BindOpenAtLine();
    void OpenAtLine();
    void ShowTextEditorDialog();
    // The theme file (its bytes) a node of either tree came from; empty for none.
    const std::string &ThemeFileOf(const THETreeView &tree, const vl::OutlineNode &node) const;
    // A node's tooltip names its file and line; entries add their picture's hints.
    QVariant NodeHint(const THETreeView &tree, const vl::OutlineNode &node, int role) const;
    // Find, F3 and Shift+F3: in the tree that has the focus, else the one that had it last.
    void BindFind();
    THETreeView &TreeInUse() const;
    TreeFinder &FinderOf(const THETreeView &tree) const;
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
    bool closed_ = false;
    // Why the last explained command failed, in the report's words; empty when it could not
    // be told.
    QString failureCause_;
    ThemeReloader *reloader_ = nullptr;
    QAction *reloadAction_ = nullptr;
    QAction *followAction_ = nullptr;
    QString themePath_;
    PictureHints pictureHints_;
    // The thumbnails of ObjectProps' image entries; made once ObjectProps is.
    std::unique_ptr<PictureThumbnails> thumbnails_;
    TreeFinder *leftFinder_ = nullptr;
    TreeFinder *rightFinder_ = nullptr;
    QAction *findAction_ = nullptr;
    QAction *openAtLineAction_ = nullptr;
    QAction *textEditorAction_ = nullptr;
    QAction *findNextAction_ = nullptr;
    QAction *findPreviousAction_ = nullptr;
    // The tree whose context menu is open, or that last had the focus.
    THETreeView *menuTree_ = nullptr;
    THETreeView *lastTree_ = nullptr;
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

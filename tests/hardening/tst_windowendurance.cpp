// Long random use of the main window. Seeded runs of what a user does (choosing theme files,
// awkward ones among them; Analyse, Add Properties and Export; moving through, expanding and
// editing both outlines; finding in them; saving the theme read, F5 and following its file
// or not; setting sort types; resizing; opening folders; dropping files and folders; closing
// the window, also in the middle of a command) check the window's rules
// after every step: the buttons' states, the cursor, the roots of both outlines and what the
// views show of them, the status texts, the export, what goes to the desktop, no box left
// open. A failure names the seed and the step; VL_ENDURANCE_SEED=S VL_ENDURANCE_STEPS=N
// replays that run alone.
#include "app/CommandRunner.h"
#include "app/TForm1.h"
#include "app/ThemeReloader.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "app/desktop/AppSettings.h"
#include "core/analysis/ImageEntry.h"
#include "core/text/Windows1252.h"
#include "layout/TLayoutPanel.h"
#include "support/DragAndDrop.h"
#include "support/FindField.h"
#include "support/MessageBoxCloser.h"
#include "support/OutlineText.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/ThemeSaves.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

namespace {

constexpr int kChunks = 25;
constexpr int kStepsPerChunk = 4000;
constexpr int kDay = 24 * 3600 * 1000;

QByteArray Object(const QByteArray &name, const QByteArray &parent, const QByteArray &body = {})
{
    return "OBJECT\r\nOBJID " + name + "\r\nPARENTID " + parent + "\r\n" + body + "!OBJECT\r\n";
}

QByteArray Image(const QByteArray &file)
{
    return "IMAGEFILE " + file + "\r\n";
}

QByteArray Comment(const QByteArray &text)
{
    return "COMMENTS\r\n" + text + "\r\n!COMMENTS\r\n";
}

// Bytes that are no theme at all, the same in every run.
QByteArray BinaryBytes()
{
    std::mt19937 bytes(13);
    QByteArray binary(2048, '\0');
    for (char &byte : binary)
        byte = static_cast<char>(bytes() & 0xff);
    return binary;
}

// How Analyse ends on a file.
struct AnalyseEnd
{
    QString error; // empty: it completes
    bool afterTreeBuilder = false;
};

struct ThemeFile
{
    QString name;
    QByteArray bytes;
    AnalyseEnd analyse;
};

// The theme folder's files: a plain theme, one with pictures of every kind, duplicates and a
// loop, and the awkward ones.
QList<ThemeFile> ThemeFiles()
{
    const QByteArray clock = Object("Clock", "0", Comment("shows the time") + Image("clock.bmp")) +
                             Object("Hand", "Clock", Image("hand.bmp") + Image("parts\\tip.bmp"));
    const QByteArray pictures =
        Object("Clock", "0",
               Comment("shows the time, see clock.bmp") + Image("clock.bmp") + Image("hand.BMP")) +
        Object("Face", "Clock",
               Image("bmp\\face.ico") + Image("parts\\tip.bmp") + Image("broken.bmp")) +
        Object("Odd", "0",
               Image("missing.bmp") + Image("bmpnotes.txt") + Image("x.bmp.desktop") +
                   Image("pipe.bmp") + Comment("IMAGEFILE hand.bmp"));
    const QByteArray duplicates = Object("Twin", "0") + Object("Twin", "0") + Object("b", "Twin") +
                                  Object("A", "Twin", Image("clock.bmp")) +
                                  Object("Loop1", "Loop2") + Object("Loop2", "Loop1") +
                                  Object("C", "0");
    return {
        {"Clock.INI", clock, {}},
        {"Other/Other.INI", clock, {}},
        {"Pictures.INI", pictures, {}},
        {"Duplicates.INI", duplicates, {}},
        {"Empty.INI", "", {}},
        // The last object has no end: the comment search runs past the last line.
        {"Unclosed.INI",
         Object("First", "0") + "OBJECT\r\nOBJID Last\r\nPARENTID First\r\n" + Image("clock.bmp"),
         {"List index out of bounds (8)", true}},
        // No parent line after the last identifier.
        {"EndsAtId.INI",
         Object("First", "0") + "OBJECT\r\nOBJID Last\r\n",
         {"List index out of bounds (6)", false}},
        // Lines end at carriage returns: this is one line.
        {"LineFeeds.INI",
         "OBJECT\nOBJID Unix\nPARENTID 0\nIMAGEFILE clock.bmp\n!OBJECT\n",
         {"List index out of bounds (4)", false}},
        {"Binary.INI", BinaryBytes(), {}},
        // Saved again and again by the author's editor: its contents are those of the files
        // named in kSavedContents, in turn.
        {"Saved.INI", clock, {}},
    };
}

// What the theme that the author saves holds in turn: the bytes of these files, each of
// another size, so that a save in place within one tick of the file system's clock still
// shows.
const char *const kSavedContents[] = {"Clock.INI", "Pictures.INI", "Unclosed.INI", "LineFeeds.INI",
                                      "Duplicates.INI"};

// Every text a command or a reload shows in either status panel.
const QRegularExpression kStatus0(
    "^(|Reading Theme File\\.\\.\\.|Theme File Read!|Analysing\\.\\.\\.|"
    "Adding Parent Objects To Tree\\.\\.\\.|Adding Level \\d+ objects\\.\\.\\.|"
    "Finished Adding To Tree!|Sorting\\.\\.\\.|Sorted!|Searching For Comments\\.\\.\\.|"
    "Search Completed!|Adding Images\\.\\.\\.|\\d+ Images found!|Exporting to File\\.\\.\\.|"
    "Analysis Exported To File!)$");
const QRegularExpression kStatus1(
    "^(|Object : \\d+|Getting List Of Parents\\.\\.\\.|Adding Child Objects\\.\\.\\.|"
    "Object : \\d+ of \\d+|All Objects Updated!|Adding for [\\s\\S]*|"
    "Left click on a bitmap to view it\\. Then right click to edit\\.|"
    "Reloaded at \\d\\d:\\d\\d:\\d\\d(: [\\s\\S]*)?|"
    "The theme file has changed: F5 reads it again \\(the edits made in the outline are then "
    "lost\\)|"
    // Why a command failed, in the words of the problems report.
    "Line \\d+: [\\s\\S]* \\[(lf-line-ends|end-of-text|objid-at-end|unclosed-object)\\])$");
const QString kImagesHint = "Left click on a bitmap to view it. Then right click to edit.";
const QRegularExpression kReloadNote("^Reloaded at \\d\\d:\\d\\d:\\d\\d(?:: ([\\s\\S]*))?$");
const QString kConfirmReload =
    "The outline holds edits made in place. Read the theme file again and lose them?";
// Error boxes a command may end with.
const QString kListError = "^List index out of bounds \\(\\d+\\)$";
// Add Properties after a failed analysis finds fewer nodes in ObjectProps than in TreeView1.
const QString kImageListErrors = "^(List index out of bounds \\(\\d+\\)|Invalid index)$";
// The same in the note of a reload, with the cause when the window can tell it.
const QRegularExpression kReloadedImageListError(
    "^(List index out of bounds \\(\\d+\\)|Invalid index)( \\([\\s\\S]*\\))?$");
const QString kPictureErrors = "^(Cannot open file .*|Bitmap image is not valid|"
                               "Unknown picture file extension \\(\\..*\\))$";

// The state the window's rules give after the steps so far.
struct Expected
{
    bool analyse = false;
    bool exportFile = false;
    bool addProperties = false;
    bool sort = false;
    QString treeRoot = "Theme";
    std::optional<QString> propsRoot; // none while ObjectProps is empty
    QString readFile;                 // the file that ThemeList holds
    vl::CursorShape cursor = vl::CursorShape::Default;
};

struct Launch
{
    QString file, folder;
};

enum class Action
{
    ClickFile,
    FileKey,
    Analyse,
    AddProperties,
    Export,
    TreeKey,
    PropsKey,
    ExpandTree,
    ExpandProps,
    ClickTreeRow,
    ClickPropsRow,
    RightPressProps,
    EditTreeNode,
    EditPropsNode,
    SortType,
    Resize,
    OpenFolder,
    Drop,
    CloseDuringCommand,
    Close,
    SaveTheme,
    Find,
    Reload,
    ToggleFollow,
};

struct WeightedAction
{
    Action action;
    int weight;
    const char *name;
};

const WeightedAction kActions[] = {
    {Action::ClickFile, 8, "click a file"},
    {Action::FileKey, 6, "key in the file list"},
    {Action::Analyse, 8, "Analyse"},
    {Action::AddProperties, 6, "Add Properties"},
    {Action::Export, 3, "Export"},
    {Action::TreeKey, 8, "key in TreeView1"},
    {Action::PropsKey, 10, "key in ObjectProps"},
    {Action::ExpandTree, 2, "expand all of TreeView1"},
    {Action::ExpandProps, 4, "expand all of ObjectProps"},
    {Action::ClickTreeRow, 5, "click a row of TreeView1"},
    {Action::ClickPropsRow, 8, "click a row of ObjectProps"},
    {Action::RightPressProps, 3, "right press on ObjectProps"},
    {Action::EditTreeNode, 4, "edit a node of TreeView1"},
    {Action::EditPropsNode, 3, "edit a node of ObjectProps"},
    {Action::SortType, 2, "set a sort type"},
    {Action::Resize, 3, "resize"},
    {Action::OpenFolder, 2, "open a folder"},
    {Action::Drop, 3, "drop"},
    {Action::CloseDuringCommand, 2, "close during a command"},
    {Action::Close, 1, "close"},
    {Action::SaveTheme, 1, "save the theme"},
    {Action::Find, 3, "find in a tree"},
    {Action::Reload, 2, "F5"},
    {Action::ToggleFollow, 1, "follow file changes or not"},
};

// One seeded run of random steps on a window that is reopened whenever it was closed.
class EnduranceRun
{
public:
    EnduranceRun(const QString &root, const QList<ThemeFile> &files, quint32 seed)
        : root_(root), files_(files), random_(seed)
    {
        // Each run starts from the same theme and setting, so that a seed replays alone.
        WriteFileBytes(SavedPath(), SavedBytes(0));
        QSettings(AppSettings::Path(), QSettings::IniFormat)
            .setValue("Window/FollowFileChanges", true);
        closer_.SetHook([this](QMessageBox &box) { ActWhileBoxIsUp(box); });
        OpenWindow();
    }

    // Does one step and checks the window afterwards; returns what failed, or nothing.
    QString Step()
    {
        failure_.clear();
        closer_.Clear();
        launches_.clear();
        allowedErrors_.clear();
        const WeightedAction &chosen = ChooseAction();
        recentActions_.append(chosen.name);
        if (recentActions_.size() > 10)
            recentActions_.removeFirst();
        current_ = chosen.action;
        Do(chosen.action);
        if (savedDuringBox_) {
            savedDuringBox_ = false;
            Note("(the theme saved meanwhile)");
            AfterSave();
        }
        // What the event loop does between two steps of a user: paint, lay out.
        QCoreApplication::processEvents();
        CheckBoxes();
        CheckWindow();
        Expect(reloads_ == expectedReloads_, "the theme was read again unasked");
        return failure_;
    }
    // Adds a detail to the step's entry in the recent steps.
    void Note(const QString &detail) { recentActions_.last() += " " + detail; }

    // The last steps, the failing one last.
    QString RecentActions() const { return recentActions_.join(", "); }

private:
    QString ThemeDir() const { return root_ + "/CurrentTheme"; }
    QString SavedPath() const { return ThemeDir() + "/Saved.INI"; }

    const ThemeFile &FileNamed(const QString &name)
    {
        for (const ThemeFile &file : files_) {
            if (file.name == name)
                return file;
        }
        qFatal("No theme file %s", qPrintable(name));
    }

    QByteArray SavedBytes(int content) { return FileNamed(kSavedContents[content]).bytes; }

    // What the theme is saved with next: never what it holds.
    QByteArray NextSavedBytes()
    {
        savedContent_ = (savedContent_ + 1) % int(std::size(kSavedContents));
        return SavedBytes(savedContent_);
    }

    QString Status(int panel) const { return ui::StatusBar1(*form_)->PanelText(panel); }

    int Random(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
    bool Chance(int percent) { return Random(100) < percent; }

    void Expect(bool holds, const QString &what)
    {
        if (!holds && failure_.isEmpty())
            failure_ = what;
    }

    const WeightedAction &ChooseAction()
    {
        int total = 0;
        for (const WeightedAction &entry : kActions)
            total += entry.weight;
        int pick = Random(total);
        for (const WeightedAction &entry : kActions) {
            if (pick < entry.weight)
                return entry;
            pick -= entry.weight;
        }
        return kActions[0];
    }

    static QString NameOf(Action action)
    {
        for (const WeightedAction &entry : kActions) {
            if (entry.action == action)
                return entry.name;
        }
        return {};
    }

    void OpenWindow()
    {
        form_ = std::make_unique<TForm1>();
        form_->Reloader().Watch().SetQuietPeriod(10);
        QObject::connect(&form_->Reloader(), &ThemeReloader::Reloaded, form_.get(),
                         [this] { ++reloads_; });
        reloads_ = expectedReloads_ = 0;
        ran_.clear();
        editsPending_ = editsUnknown_ = changedSinceRead_ = false;
        form_->SetDocumentOpener([this](const QString &file, const QString &folder) {
            launches_.append({file, folder});
        });
        // The press that reaches a button ends an open edit first.
        QObject::connect(&form_->Runner(), &CommandRunner::CommandStarted, form_.get(), [this] {
            propsAtCommandStart_ = Outline(form_->Workspace().PropertyOutline);
        });
        form_->SetThemeDir(ThemeDir());
        form_->show();
        Expect(QTest::qWaitForWindowExposed(form_.get()), "the window is not shown");
        expected_ = Expected();
    }

    void Do(Action action)
    {
        switch (action) {
        case Action::ClickFile:
            return ChooseFile(true);
        case Action::FileKey:
            return ChooseFile(false);
        case Action::Analyse:
            return ClickAnalyse();
        case Action::AddProperties:
            return ClickAddProperties();
        case Action::Export:
            return ClickExport();
        case Action::TreeKey:
            return PressKey(*ui::TreeView1(*form_));
        case Action::PropsKey:
            return PressKey(*ui::ObjectProps(*form_));
        case Action::ExpandTree:
            return ExpandAll(*ui::TreeView1(*form_));
        case Action::ExpandProps:
            return ExpandAll(*ui::ObjectProps(*form_));
        case Action::ClickTreeRow:
            return ClickRow(*ui::TreeView1(*form_));
        case Action::ClickPropsRow:
            return ClickRow(*ui::ObjectProps(*form_));
        case Action::RightPressProps:
            return RightPress();
        case Action::EditTreeNode:
            return EditNode(*ui::TreeView1(*form_));
        case Action::EditPropsNode:
            return EditNode(*ui::ObjectProps(*form_));
        case Action::SortType:
            return SetSortType();
        case Action::Resize:
            return Resize();
        case Action::OpenFolder:
            return OpenFolder();
        case Action::Drop:
            return Drop();
        case Action::CloseDuringCommand:
            return CloseDuringCommand();
        case Action::Close:
            return Close();
        case Action::SaveTheme:
            return SaveTheme();
        case Action::Find:
            return FindInTree();
        case Action::Reload:
            return ReloadByHand();
        case Action::ToggleFollow:
            return ToggleFollow();
        }
    }

    // --- Steps ---

    void ChooseFile(bool byMouse)
    {
        FileListBox &list = *ui::FileListBox1(*form_);
        if (list.count() == 0)
            return;
        const int before = list.currentRow();
        if (byMouse) {
            QListWidgetItem *item = list.item(Random(list.count()));
            list.scrollToItem(item);
            const QRect rect = list.visualItemRect(item);
            if (!list.viewport()->rect().contains(rect.center()))
                return;
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            static const Qt::Key keys[] = {Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Home,
                                           Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
            QTest::keyClick(&list, keys[Random(std::size(keys))]);
        }
        if (list.currentRow() != before && list.currentRow() >= 0)
            FileRead();
    }

    void FileRead()
    {
        expected_.readFile = ui::FileListBox1(*form_)->FileName();
        Note(QFileInfo(expected_.readFile).fileName());
        ran_.clear();
        ThemeWasRead();
        CheckNothingRunOnTheRead();
    }

    // What a read leaves, also the read of a reload: nothing edited, nothing changed since.
    void ThemeWasRead()
    {
        expected_.analyse = true;
        expected_.cursor = vl::CursorShape::Arrow;
        readContent_ = expected_.readFile == SavedPath() ? savedContent_ : -1;
        changedSinceRead_ = false;
        editsPending_ = false;
        // An editor left open may commit its text later, even while a read throws its node
        // away.
        editsUnknown_ = editsUnknown_ || OpenEditor(*ui::TreeView1(*form_)) ||
                        OpenEditor(*ui::ObjectProps(*form_));
    }

    void CheckNothingRunOnTheRead()
    {
        Expect(Status(0) == "Theme File Read!", "no closing text of the read");
        Expect(form_->Workspace().ObjectOutline.NodeCount() == 1,
               "TreeView1 not cut back to its root");
        Expect(form_->Workspace().ParentLines.Count() == 0, "ObjectList not emptied");
    }

    // The commands run since the theme was read, each once, which a reload runs again:
    // Analyse makes ObjectProps anew, so what Add Properties did before it is gone.
    void Ran(ReloadHost::Step step)
    {
        if (step == ReloadHost::Step::Analyse)
            ran_.clear();
        if (std::find(ran_.begin(), ran_.end(), step) == ran_.end())
            ran_.push_back(step);
    }

    void ClickAnalyse()
    {
        const bool enabled = ui::Analyse(*form_)->isEnabled();
        QTest::mouseClick(ui::Analyse(*form_), Qt::LeftButton);
        if (!enabled)
            return;
        allowedErrors_ = kListError;
        Ran(ReloadHost::Step::Analyse);
        const AnalyseEnd end = AnalyseEndOf(expected_.readFile);
        Note(end.error.isEmpty() ? "completes" : "fails");
        Expect(closer_.texts == (end.error.isEmpty() ? QStringList() : QStringList{end.error}),
               "Analyse ended with: " + closer_.texts.join(" | "));
        if (Analysed(end, Outline(form_->Workspace().PropertyOutline))) {
            Expect(Status(0) == "Search Completed!" && Status(1) == "All Objects Updated!",
                   "no closing texts of Analyse");
        }
    }

    // The rules after Analyse ended as end says; props: ObjectProps as Analyse left it.
    // Returns whether it completed.
    bool Analysed(const AnalyseEnd &end, const std::vector<std::string> &props)
    {
        expected_.analyse = false;
        if (!end.error.isEmpty()) {
            // The copy, the buttons of its end and the default cursor are not made.
            expected_.sort = expected_.sort || end.afterTreeBuilder;
            expected_.cursor = vl::CursorShape::Busy;
            return false;
        }
        expected_.cursor = vl::CursorShape::Default;
        expected_.exportFile = expected_.addProperties = expected_.sort = true;
        // The copy cuts texts to 255 characters; only the root's, edited by the user, is
        // that long.
        const std::vector<std::string> outline = Outline(form_->Workspace().ObjectOutline);
        std::vector<std::string> copy = outline;
        copy.front().resize(std::min<size_t>(copy.front().size(), 255));
        expected_.propsRoot = vl::DecodeWindows1252(copy.front());
        Expect(props == copy, "ObjectProps is no copy");
        // The same bytes give the same outline, whatever happened before; the objects hang
        // under every node of their parent's name, the root too when the user named it so.
        const QString bytes = expected_.readFile +
                              (readContent_ < 0 ? QString() : "#" + QString::number(readContent_));
        const auto known = outlines_.emplace(std::pair(bytes, outline.front()), outline);
        Expect(known.first->second == outline, "another outline of " + bytes);
        return true;
    }

    AnalyseEnd AnalyseEndOf(const QString &path)
    {
        if (path == SavedPath())
            return FileNamed(kSavedContents[readContent_]).analyse;
        return FileNamed(QDir(ThemeDir()).relativeFilePath(path)).analyse;
    }

    void ClickAddProperties()
    {
        const bool enabled = ui::AddProperties(*form_)->isEnabled();
        QTest::mouseClick(ui::AddProperties(*form_), Qt::LeftButton);
        if (!enabled)
            return;
        allowedErrors_ = kImageListErrors;
        Ran(ReloadHost::Step::AddProperties);
        if (!closer_.texts.isEmpty())
            return;
        PropertiesAdded();
        Expect(Status(1) == kImagesHint, "no hint after Add Properties");
    }

    // The rules after Add Properties completed.
    void PropertiesAdded()
    {
        const std::vector<std::string> &before = propsAtCommandStart_;
        expected_.addProperties = false;
        const QString status = Status(0);
        static const QRegularExpression found("^(\\d+) Images found!$");
        const QRegularExpressionMatch match = found.match(status);
        Expect(match.hasMatch(), "no image count: " + status);
        // What was added is the image entries, and only them.
        std::multiset<std::string> added;
        for (const std::string &line : Outline(form_->Workspace().PropertyOutline))
            added.insert(line);
        for (const std::string &line : before) {
            const auto at = added.find(line);
            Expect(at != added.end(), "Add Properties removed a node");
            if (at != added.end())
                added.erase(at);
        }
        Expect(int(added.size()) == match.captured(1).toInt(), "image count differs: " + status);
        for (const std::string &line : added)
            Expect(line.find("IMAGEFILE") != std::string::npos, "not an image entry added");
    }

    void ClickExport()
    {
        const bool enabled = ui::Exporttofile(*form_)->isEnabled();
        QTest::mouseClick(ui::Exporttofile(*form_), Qt::LeftButton);
        if (!enabled)
            return;
        const QString path = QDir::home().filePath("VL Theme Analysis.Txt");
        Expect(closer_.texts ==
                   QStringList{"Theme has been saved to file : " + path + "  Now Opening!"},
               "no export message: " + closer_.texts.join(" | "));
        Expect(launches_.size() == 1 && launches_[0].file == path &&
                   launches_[0].folder == QDir::homePath(),
               "the export is not opened");
        Expect(ui::StatusBar1(*form_)->PanelText(0) == "Analysis Exported To File!",
               "no closing text of Export");
        expected_.cursor = vl::CursorShape::Default;
        Expect(ReadFileBytes(path) ==
                   QByteArray::fromStdString(OutlineBytes(form_->Workspace().ObjectOutline)),
               "the export is not the outline");
    }

    void PressKey(THETreeView &view)
    {
        static const Qt::Key keys[] = {Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left,
                                       Qt::Key_Right,  Qt::Key_Home,     Qt::Key_End,
                                       Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Plus,
                                       Qt::Key_Minus,  Qt::Key_Asterisk, Qt::Key_T};
        view.setFocus();
        PreviewMayFail(view);
        QTest::keyClick(&view, keys[Random(std::size(keys))]);
    }

    // "*" on the root.
    void ExpandAll(THETreeView &view)
    {
        const QModelIndex root = view.model()->index(0, 0);
        if (!root.isValid())
            return;
        view.setFocus();
        view.setCurrentIndex(root);
        PreviewMayFail(view);
        QTest::keyClick(&view, Qt::Key_Asterisk);
    }

    // Visible rows of the view, from the top, as far as they are laid out.
    static QList<QModelIndex> ShownRows(const QTreeView &view)
    {
        QList<QModelIndex> rows;
        for (QModelIndex index = view.model()->index(0, 0); index.isValid() && rows.size() < 200;
             index = view.indexBelow(index))
            rows << index;
        return rows;
    }

    // A row other than the selected one: clicking the selected row starts editing later,
    // by a timer.
    std::optional<QModelIndex> PickRow(THETreeView &view)
    {
        const QList<QModelIndex> rows = ShownRows(view);
        if (rows.isEmpty())
            return std::nullopt;
        const QModelIndex row = rows[Random(rows.size())];
        if (view.selectionModel()->isSelected(row))
            return std::nullopt;
        view.scrollTo(row);
        if (!view.viewport()->rect().contains(PointOn(view, row)))
            return std::nullopt;
        return row;
    }

    // Near the start of the row's text: the column narrows under the pointer when a click
    // ends the editing of a long text.
    static QPoint PointOn(const QTreeView &view, const QModelIndex &row)
    {
        const QRect rect = view.visualRect(row);
        return {rect.left() + std::min(rect.width() / 2, 4), rect.center().y()};
    }

    void ClickRow(THETreeView &view)
    {
        const std::optional<QModelIndex> row = PickRow(view);
        if (!row)
            return;
        PreviewMayFail(view);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, PointOn(view, *row));
        Expect(view.currentIndex() == *row, "a click does not select its row");
    }

    void PreviewMayFail(const THETreeView &view)
    {
        if (&view == ui::ObjectProps(*form_))
            allowedErrors_ = kPictureErrors;
    }

    void RightPress()
    {
        THETreeView &view = *ui::ObjectProps(*form_);
        const QList<QModelIndex> rows = ShownRows(view);
        if (rows.isEmpty())
            return;
        const QModelIndex row = rows[Random(rows.size())];
        view.scrollTo(row);
        const QModelIndex selected = view.currentIndex();
        QTest::mousePress(view.viewport(), Qt::RightButton, {}, PointOn(view, row));
        QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, PointOn(view, row));
        Expect(view.currentIndex() == selected, "a right press changed the selection");
    }

    void EditNode(THETreeView &view)
    {
        const QList<QModelIndex> rows = ShownRows(view);
        if (rows.isEmpty())
            return;
        const QModelIndex row = rows[Random(rows.size())];
        view.setFocus();
        view.setCurrentIndex(row);
        PreviewMayFail(view);
        QTest::keyClick(&view, Qt::Key_F2);
        QLineEdit *editor = OpenEditor(view);
        // Releasing F2 previews the entry; an error box about its picture takes the focus,
        // which closes the editor, and may commit its text.
        if (!closer_.texts.isEmpty()) {
            Note("closed by a box");
            editsUnknown_ = true;
            return;
        }
        Expect(editor != nullptr, "F2 opens no editor");
        if (editor == nullptr)
            return;
        const QString before = row.data(Qt::EditRole).toString();
        const QString text = RandomNodeText();
        // An editor left open on this row keeps what was typed, unselected.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, character, {});
        // The user may leave the editor open and go on elsewhere (below the root, whose
        // text the checks follow).
        if (row.parent().isValid() && Chance(10)) {
            Note("left open");
            editsUnknown_ = true;
            return;
        }
        const bool commit = Chance(80);
        Note(commit ? "committed" : "given up");
        editsPending_ = editsPending_ || commit;
        QTest::keyClick(editor, commit ? Qt::Key_Return : Qt::Key_Escape);
        // Return commits from the event loop, once the editor has had the key.
        QCoreApplication::processEvents();
        const QString after = row.data(Qt::EditRole).toString();
        // Node texts are Windows-1252: other characters become "?".
        const QString stored = vl::DecodeWindows1252(vl::EncodeWindows1252(text));
        Expect(after == (commit ? stored : before), "edited text is \"" + after + "\"");
        if (!row.parent().isValid()) {
            if (&view == ui::TreeView1(*form_))
                expected_.treeRoot = after;
            else
                expected_.propsRoot = after;
        }
    }

    static QLineEdit *OpenEditor(const THETreeView &view)
    {
        // A closed editor stays a child until it is deleted.
        for (QLineEdit *editor : view.viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    static const QStringList &NodeWords()
    {
        static const QStringList words = {
            "Theme",  "Clock", "Twin", "IMAGEFILE clock.bmp", "IMAGEFILE broken.bmp",
            "(note)", "OBJID", "x"};
        return words;
    }

    QString RandomNodeText()
    {
        static const QString others[] = {"\u20ac", "\u00e9", "\u0101", "\u4e2d"};
        QString text;
        const int parts = Chance(5) ? 40 + Random(20) : Random(4);
        for (int i = 0; i < parts; ++i) {
            text += (i > 0 && Chance(50) ? " " : "") + NodeWords()[Random(NodeWords().size())];
            if (Chance(10))
                text += others[Random(std::size(others))];
        }
        return text;
    }

    void SetSortType()
    {
        THETreeView &view = Chance(50) ? *ui::TreeView1(*form_) : *ui::ObjectProps(*form_);
        const std::vector<std::string> before = Outline(view.Tree());
        view.SetSortType(THETreeView::TSortType(Random(4)));
        const std::vector<std::string> after = Outline(view.Tree());
        Expect(std::multiset<std::string>(before.begin(), before.end()) ==
                   std::multiset<std::string>(after.begin(), after.end()),
               "sorting changed the nodes");
    }

    void Resize() { form_->resize(150 + Random(1200), 120 + Random(900)); }

    void OpenFolder()
    {
        DirectoryListBox &list = *ui::DirectoryListBox1(*form_);
        QList<int> inside;
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->data(Qt::UserRole).toString().startsWith(root_ + "/"))
                inside << row;
        }
        if (inside.isEmpty())
            return;
        list.setCurrentRow(inside[Random(inside.size())]);
        QTest::keyClick(&list, Qt::Key_Return);
        Expect(ui::FileListBox1(*form_)->Directory() == list.Directory(),
               "the file list does not follow the folder");
    }

    // Drops a theme file, a folder or another file on the window or one of its controls, as
    // a file manager would.
    void Drop()
    {
        static const char *const items[] = {"Clock.INI",       "Pictures.INI", "Unclosed.INI",
                                            "Other/Other.INI", "Other",        ".",
                                            "clock.bmp",       "pipe.bmp"};
        const QString path = QDir::cleanPath(ThemeDir() + "/" + items[Random(std::size(items))]);
        QWidget *const over[] = {form_.get(), ui::TreeView1(*form_), ui::ObjectProps(*form_),
                                 ui::FileListBox1(*form_)};
        Note(QFileInfo(path).fileName());
        const bool themeFile = path.endsWith(".INI");
        const bool folder = QFileInfo(path).isDir();
        const bool taken =
            DragAndDrop(*form_, *Carrying({QUrl::fromLocalFile(path)}),
                        Qt::CopyAction | Qt::MoveAction, over[Random(std::size(over))]);
        Expect(taken == (themeFile || folder), taken ? "a drop was taken" : "a drop was refused");
        if (themeFile || folder) {
            Expect(QString::fromStdString(ui::DirectoryListBox1(*form_)->Directory()) ==
                       (folder ? path : QFileInfo(path).absolutePath()),
                   "the drop does not open its folder");
        }
        if (themeFile) {
            Expect(ui::FileListBox1(*form_)->FileName() == path, "the dropped file is not chosen");
            FileRead();
        }
    }

    // Closes the window while a command shows a box: the window closes once the command
    // has ended.
    void CloseDuringCommand()
    {
        static const Action commands[] = {Action::Export, Action::Analyse, Action::AddProperties,
                                          Action::ClickPropsRow, Action::PropsKey};
        const Action command = commands[Random(std::size(commands))];
        Note(NameOf(command) + ":");
        closeWhileBoxIsUp_ = true;
        Do(command);
        closeWhileBoxIsUp_ = false;
        if (!closeRequested_)
            return;
        closeRequested_ = false;
        QCoreApplication::processEvents();
        Expect(!form_->isVisible(), "the window did not close after the command");
        Reopen();
    }

    void Close()
    {
        Expect(form_->close(), "the window refuses to close");
        Reopen();
    }

    void Reopen()
    {
        CheckBoxes();
        form_.reset();
        OpenWindow();
    }

    // Runs while a command shows a box: input to the window is ignored meanwhile.
    void ActWhileBoxIsUp(QMessageBox &box)
    {
        if (box.text() == kConfirmReload) {
            Expect(pressingF5_, "the window asks about edits unasked");
            for (QAbstractButton *button : box.buttons()) {
                if (dropEdits_ && button->text() == "Reload")
                    button->click();
            }
            return;
        }
        Expect(form_->Runner().IsRunning(), "a box outside a command");
        if (closeWhileBoxIsUp_) {
            form_->close();
            Expect(form_->isVisible(), "the window closed in the middle of a command");
            closeRequested_ = true;
        }
        if (Chance(30)) {
            const int row = ui::FileListBox1(*form_)->currentRow();
            QTest::keyClick(ui::FileListBox1(*form_), Qt::Key_Down);
            QTest::keyClick(ui::TreeView1(*form_), Qt::Key_F2);
            Expect(!DragAndDrop(*form_, *Carrying({QUrl::fromLocalFile(ThemeDir() + "/Other")})),
                   "a drop was taken while a command runs");
            Expect(ui::FileListBox1(*form_)->currentRow() == row,
                   "input reached a running command");
        }
        // Resizing is no input: the layout follows while the command runs.
        if (Chance(10))
            Resize();
        // The author saves the theme meanwhile; the window reads it again once the command
        // is over. Only for the buttons' commands, after which the step looks at nothing
        // that a reload replaces.
        const bool button = current_ == Action::Analyse || current_ == Action::AddProperties ||
                            current_ == Action::Export;
        if (button && Chance(10)) {
            Expect(SaveByRename(SavedPath(), NextSavedBytes()), "the theme was not saved");
            savedDuringBox_ = true;
        }
    }

    // --- The theme read changes, is found in, is read again ---

    // Saves the theme as editors do, with the next of its contents.
    void SaveTheme()
    {
        CloseEditors();
        static const char *const styles[] = {"in place", "by rename", "emptied, then written"};
        const int style = Random(int(std::size(styles)));
        const QByteArray bytes = NextSavedBytes();
        Note(QString(styles[style]) + " as " + kSavedContents[savedContent_]);
        const bool saved = style == 0   ? SaveInPlace(SavedPath(), bytes)
                           : style == 1 ? SaveByRename(SavedPath(), bytes)
                                        : TruncateThenWrite(SavedPath(), bytes, 30);
        Expect(saved, "the theme was not saved");
        AfterSave();
    }

    // A save of the theme read is read again when the window follows its file; a save while
    // another theme is read is not (checked after every step).
    void AfterSave()
    {
        if (expected_.readFile != SavedPath())
            return;
        changedSinceRead_ = true;
        if (following_)
            AwaitChangeTaken();
    }

    // The theme read has changed and is followed: the window reads it again, unless that
    // would lose edits made in place; then it says so.
    void AwaitChangeTaken()
    {
        // The author gives up an edit left open: the reload waits for it.
        CloseEditors();
        if (EditsPending()) {
            Note("with edits");
            Expect(QTest::qWaitFor([this] { return Status(1) == ThemeReloader::ChangedNote(); },
                                   10000),
                   "no note that the theme has changed");
            return;
        }
        const int boxesBefore = int(closer_.texts.size());
        ++expectedReloads_;
        Expect(QTest::qWaitFor([this] { return reloads_ >= expectedReloads_; }, 10000),
               "the changed theme is not read again");
        Reloaded(false, boxesBefore);
    }

    void ReloadByHand()
    {
        CloseEditors();
        const bool edits = EditsPending();
        dropEdits_ = Chance(50);
        // Boxes of the commands run again are the commands' own.
        allowedErrors_ = kImageListErrors;
        int boxesBefore = int(closer_.texts.size());
        pressingF5_ = true;
        Expect(PressF5(*form_), "the window is not active");
        pressingF5_ = false;
        if (expected_.readFile.isEmpty())
            return;
        if (edits) {
            Note(dropEdits_ ? "drops the edits" : "keeps the edits");
            Expect(closer_.texts.value(boxesBefore) == kConfirmReload, "F5 drops edits unasked");
            if (!dropEdits_)
                return;
            ++boxesBefore;
        }
        ++expectedReloads_;
        Expect(reloads_ == expectedReloads_, "F5 does not read the theme again");
        Reloaded(true, boxesBefore);
    }

    // Closes an editor left open in either tree, giving up its text.
    void CloseEditors()
    {
        for (THETreeView *view : {ui::TreeView1(*form_), ui::ObjectProps(*form_)}) {
            if (QLineEdit *editor = OpenEditor(*view)) {
                QTest::keyClick(editor, Qt::Key_Escape);
                QCoreApplication::processEvents();
            }
        }
    }

    // Whether the outline holds edits made in place. Once an editor was left open, a later
    // step may have committed its text unseen: then the window's word is taken, and followed
    // from there on, the editors being closed.
    bool EditsPending()
    {
        const bool pending = form_->Reloader().EditsPending();
        Expect(editsUnknown_ || pending == editsPending_,
               pending ? "edits pending that were not made" : "edits made are not pending");
        editsPending_ = pending;
        editsUnknown_ = false;
        return pending;
    }

    // Ctrl+F or "/" in a tree, a piece of a node's text typed, then Enter, F3 or Shift+F3:
    // the node selected holds the text and is the one the field counts it as, of as many as
    // the outline holds.
    void FindInTree()
    {
        CloseEditors();
        THETreeView &view = Chance(50) ? *ui::TreeView1(*form_) : *ui::ObjectProps(*form_);
        const QRect bounds = view.geometry();
        const QSize windowSize = form_->size();
        TreeFinder &finder = FinderOf(&view);
        Expect(MakeActive(*form_), "the window is not active");
        view.setFocus();
        PreviewMayFail(view);
        if (Chance(50))
            QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
        else
            QTest::keyClick(&view, Qt::Key_Slash);
        QLineEdit *field = finder.Bar().Field();
        Expect(finder.Bar().isVisible(), "no find field");
        const QString needle = RandomNeedle();
        Note(view.objectName() + " \"" + needle + "\"");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        Type(field, needle);
        for (int press = Random(3); press >= 0; --press) {
            static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_F3, Qt::NoModifier},
                {Qt::Key_F3, Qt::ShiftModifier}};
            const auto &[key, modifiers] = keys[Random(int(std::size(keys)))];
            QTest::keyClick(field, key, modifiers);
        }
        QElapsedTimer clock;
        clock.start();
        while (finder.Working() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Expect(!finder.Working(), "the count does not end");
        CheckFound(view, needle, finder.Label());
        if (Chance(50)) {
            QTest::keyClick(field, Qt::Key_Escape);
            Expect(!finder.Bar().isVisible() && form_->focusWidget() == &view,
                   "Escape does not give the focus back to the tree");
        }
        // A box about a picture previewed on the way may have the window resized meanwhile.
        Expect(view.geometry() == bounds || form_->size() != windowSize, "finding moved the tree");
    }

    // A word or a piece of one of the nodes' texts, with letters of Windows-1252 and beyond.
    QString RandomNeedle()
    {
        static const QString letters[] = {"\u00e9", "\u00c9", "\u0152", "\u4e2d", "\u20ac"};
        QString needle = NodeWords()[Random(NodeWords().size())];
        needle = needle.mid(Random(needle.size()));
        if (Chance(50))
            needle = needle.toUpper();
        if (Chance(20))
            needle += letters[Random(int(std::size(letters)))];
        return needle;
    }

    // The matches are counted afresh, by the texts as the tree shows them in either case.
    void CheckFound(const THETreeView &view, const QString &needle, const QString &label)
    {
        std::vector<const vl::OutlineNode *> matches;
        // A character that has no Windows-1252 code is stored as "?", and matches nothing.
        const bool matchable = vl::DecodeWindows1252(vl::EncodeWindows1252(needle)) == needle;
        const vl::OutlineTree &tree = view.Tree();
        for (vl::OutlineNode *node = tree.FirstNode(); node && matchable;
             node = tree.NextNode(node)) {
            if (vl::DecodeWindows1252(node->Text()).toLower().contains(needle.toLower()))
                matches.push_back(node);
        }
        if (matches.empty()) {
            Expect(label == "Not found", "found what no node holds: " + label);
            return;
        }
        static const QRegularExpression shown("^(\\d+) of (\\d+)(, wrapped to the (top|bottom))?$");
        const QRegularExpressionMatch match = shown.match(label);
        const auto at =
            std::find(matches.begin(), matches.end(), view.Model().NodeOf(view.currentIndex()));
        Expect(match.hasMatch() && match.captured(2).toInt() == int(matches.size()) &&
                   at != matches.end() && match.captured(1).toInt() == at - matches.begin() + 1,
               QString("the field says %1 where the selected node is %2 of %3")
                   .arg(label)
                   .arg(at == matches.end() ? 0 : at - matches.begin() + 1)
                   .arg(matches.size()));
    }

    void ToggleFollow()
    {
        CloseEditors();
        bool toggled = false;
        WhenShown([&toggled](QWidget *shown) {
            for (QAction *action : shown->actions()) {
                if (action->text() == "Follow file changes") {
                    action->trigger();
                    toggled = true;
                }
            }
            shown->close();
        });
        emit ui::TreeView1(*form_)->customContextMenuRequested(QPoint(5, 5));
        Expect(toggled, "the left tree's menu has no \"Follow file changes\"");
        following_ = !following_;
        Note(following_ ? "on" : "off");
        Expect(form_->Reloader().Following() == following_, "following is not as the menu says");
        // A change made meanwhile is taken now.
        if (following_ && changedSinceRead_ && expected_.readFile == SavedPath())
            AwaitChangeTaken();
    }

    // The rules after the theme was read again and the commands run on it since it was read
    // were run again: by hand, a failure shows its box, else only the note does; the boxes
    // before the first boxesBefore were not theirs.
    void Reloaded(bool byHand, int boxesBefore)
    {
        const QRegularExpressionMatch note = kReloadNote.match(Status(1));
        Expect(note.hasMatch(), "no note of the reload: " + Status(1));
        const QString failure = note.captured(1);
        const QStringList boxes = closer_.texts.mid(boxesBefore);
        Expect(failure.isEmpty() || !byHand
                   ? boxes.isEmpty()
                   : boxes.size() == 1 &&
                         (failure == boxes[0] || failure.startsWith(boxes[0] + " (")),
               "the reload's boxes: " + boxes.join(" | "));
        ThemeWasRead();
        if (ran_.empty()) {
            CheckNothingRunOnTheRead();
            Expect(failure.isEmpty() && boxes.isEmpty(), "the read failed: " + failure);
            return;
        }
        for (size_t at = 0; at < ran_.size(); ++at) {
            const bool last = at + 1 == ran_.size();
            if (ran_[at] == ReloadHost::Step::Analyse) {
                const AnalyseEnd end = AnalyseEndOf(expected_.readFile);
                // Add Properties after it started from what it left.
                const std::vector<std::string> props =
                    last ? Outline(form_->Workspace().PropertyOutline) : propsAtCommandStart_;
                if (!Analysed(end, props)) {
                    Expect(failure == end.error || failure.startsWith(end.error + " ("),
                           "the reload's Analyse failed with: " + failure);
                    return;
                }
                Expect(!last || Status(0) == "Search Completed!", "no closing text of Analyse");
            } else if (!failure.isEmpty()) {
                Expect(kReloadedImageListError.match(failure).hasMatch(),
                       "the reload's Add Properties failed with: " + failure);
                return;
            } else {
                PropertiesAdded();
            }
        }
        Expect(failure.isEmpty(), "the reload failed: " + failure);
    }

    // --- Checks ---

    static std::vector<std::string> Outline(const vl::OutlineTree &tree)
    {
        std::vector<std::string> lines;
        ExportLines(tree, lines);
        return lines;
    }

    void CheckBoxes()
    {
        Expect(QApplication::activeModalWidget() == nullptr, "a box is left open");
        for (int i = 0; i < closer_.texts.size(); ++i) {
            if (closer_.icons[i] != QMessageBox::Critical)
                continue;
            Expect(!allowedErrors_.isEmpty() &&
                       QRegularExpression(allowedErrors_).match(closer_.texts[i]).hasMatch(),
                   "unexpected error: " + closer_.texts[i]);
        }
        for (const Launch &launch : launches_) {
            const bool isExport = launch.file == QDir::home().filePath("VL Theme Analysis.Txt");
            // A picture beside one of the themes, with that theme's folder.
            const bool themeFolder =
                launch.folder == ThemeDir() || launch.folder == ThemeDir() + "/Other";
            Expect(isExport || (vl::IsPictureFile(launch.file) && themeFolder &&
                                launch.file.startsWith(launch.folder + "/")),
                   "opened: " + launch.file);
        }
    }

    void CheckWindow()
    {
        TForm1 &form = *form_;
        Expect(form.isVisible(), "the window is gone");
        Expect(!form.Runner().IsRunning(), "a command is still running");
        Expect(ui::Analyse(form)->isEnabled() == expected_.analyse, "Analyse in the wrong state");
        Expect(ui::Exporttofile(form)->isEnabled() == expected_.exportFile,
               "Export in the wrong state");
        Expect(ui::AddProperties(form)->isEnabled() == expected_.addProperties,
               "Add Properties in the wrong state");
        Expect(ui::Button1(form)->isEnabled() == expected_.sort, "Sort in the wrong state");
        Expect(CursorShown() == expected_.cursor, "another cursor is shown");
        Expect(ui::AddToTree(form)->isEnabled() && ui::AddTexttoID(form)->isEnabled() &&
                   ui::AddToTree(form)->isHidden() && ui::AddTexttoID(form)->isHidden() &&
                   ui::Button1(form)->isHidden(),
               "a hidden button changed");
        Expect(ui::LayoutPanel1(form)->geometry() == form.rect(),
               "LayoutPanel1 does not fill the window");
        Expect(ui::StatusBar1(form)->geometry().bottom() == form.height() - 2,
               "the status bar is not at the bottom");
        Expect(ui::StatusBar1(form)->Panel(0)->width() == 200, "status panel 0 is not 200 wide");
        CheckRoot(*ui::TreeView1(form), expected_.treeRoot, "TreeView1");
        if (expected_.propsRoot)
            CheckRoot(*ui::ObjectProps(form), *expected_.propsRoot, "ObjectProps");
        else
            Expect(form.Workspace().PropertyOutline.NodeCount() == 0, "ObjectProps is not empty");
        CheckShownOutline(*ui::TreeView1(form));
        CheckShownOutline(*ui::ObjectProps(form));
        for (const THETreeView *view : {ui::TreeView1(form), ui::ObjectProps(form)}) {
            const FindBar &bar = BarOf(view);
            Expect(!bar.isVisible() || view->rect().contains(bar.geometry()),
                   "the find field lies outside " + view->objectName());
        }
        const QString status0 = ui::StatusBar1(form)->PanelText(0);
        const QString status1 = ui::StatusBar1(form)->PanelText(1);
        Expect(kStatus0.match(status0).hasMatch(), "unknown status: " + status0);
        Expect(kStatus1.match(status1).hasMatch(), "unknown status: " + status1);
        Expect(ui::VLImage(form)->size() == ui::VLImage(form)->pixmap().size() ||
                   ui::VLImage(form)->pixmap().isNull(),
               "the picture is not shown at its size");
    }

    // The override cursor over the whole application.
    static vl::CursorShape CursorShown()
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        if (cursor == nullptr)
            return vl::CursorShape::Default;
        return cursor->shape() == Qt::WaitCursor ? vl::CursorShape::Busy : vl::CursorShape::Arrow;
    }

    void CheckRoot(const THETreeView &view, const QString &text, const QString &name)
    {
        const vl::OutlineTree &tree = view.Tree();
        Expect(tree.TopLevelCount() == 1, name + " has not one root");
        const QModelIndex root = view.model()->index(0, 0);
        Expect(root.data(Qt::EditRole).toString() == text,
               name + "'s root is \"" + root.data(Qt::EditRole).toString() + "\"");
    }

    // The view shows the outline as the tree holds it.
    void CheckShownOutline(const THETreeView &view)
    {
        std::vector<std::string> shown;
        QList<std::pair<QModelIndex, int>> pending;
        const QAbstractItemModel &model = *view.model();
        for (int row = model.rowCount() - 1; row >= 0; --row)
            pending.append({model.index(row, 0), 0});
        while (!pending.isEmpty()) {
            const auto [index, level] = pending.takeLast();
            shown.push_back(std::string(size_t(level), ' ') +
                            vl::EncodeWindows1252(index.data(Qt::EditRole).toString()));
            for (int row = model.rowCount(index) - 1; row >= 0; --row)
                pending.append({model.index(row, 0, index), level + 1});
        }
        Expect(shown == Outline(view.Tree()), view.objectName() + " shows another outline");
    }

    QString root_;
    QList<ThemeFile> files_;
    std::mt19937 random_;
    std::unique_ptr<TForm1> form_;
    MessageBoxCloser closer_;
    Expected expected_;
    QList<Launch> launches_;
    QString allowedErrors_;
    QString failure_;
    QStringList recentActions_;
    std::vector<std::string> propsAtCommandStart_;
    Action current_ = Action::ClickFile;
    bool closeWhileBoxIsUp_ = false;
    bool closeRequested_ = false;
    // The reload: how often it happened and was expected in this window, the commands it runs
    // again, and whether the window follows the theme's file (kept in the settings file).
    int reloads_ = 0;
    int expectedReloads_ = 0;
    std::vector<ReloadHost::Step> ran_;
    bool following_ = true;
    bool pressingF5_ = false;
    bool dropEdits_ = false; // answered to F5's question about the edits
    // Saved.INI: which of kSavedContents it holds, and held when it was read (-1: another
    // file was read); whether it was saved since.
    int savedContent_ = 0;
    int readContent_ = -1;
    bool changedSinceRead_ = false;
    bool savedDuringBox_ = false;
    // Edits made in place since the read; unknown once an editor was left open.
    bool editsPending_ = false;
    bool editsUnknown_ = false;
    // The outline that each file analysed to, by its path (and contents) and the root's text.
    std::map<std::pair<QString, std::string>, std::vector<std::string>> outlines_;
};

QtMessageHandler testLogHandler = nullptr;

// Every message box sets its size, and every menu raises itself and grabs the keyboard, which
// the offscreen platform reports each time; thousands of them would drown the log.
void DropPlatformWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    static const QStringList dropped = {"This plugin does not support propagateSizeHints()",
                                        "This plugin does not support raise()",
                                        "This plugin does not support grabbing the keyboard"};
    if (!dropped.contains(text))
        testLogHandler(type, context, text);
}

int EnvironmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestWindowEndurance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomUse_data();
    void randomUse();

private:
    QTemporaryDir home_;
    QTemporaryDir config_;
    QTemporaryDir themes_;
};

void TestWindowEndurance::initTestCase()
{
    QVERIFY(home_.isValid() && config_.isValid() && themes_.isValid());
    // Never the real user's files.
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    testLogHandler = qInstallMessageHandler(DropPlatformWarnings);
    // Typed keys always run into one search, whatever their timing, so that a run replays the
    // same; one letter typed again and again moves to the next row that starts with it.
    QApplication::setKeyboardInputInterval(kDay);
    QCOMPARE(QApplication::keyboardInputInterval(), kDay);

    const QString dir = themes_.filePath("CurrentTheme");
    for (const ThemeFile &file : ThemeFiles())
        WriteFileBytes(dir + "/" + file.name, file.bytes);
    WriteFileBytes(dir + "/clock.bmp", EncodedPicture({10, 8}));
    WriteFileBytes(dir + "/hand.bmp", EncodedPicture({5, 7}));
    WriteFileBytes(dir + "/parts/tip.bmp", EncodedPicture({3, 3}));
    WriteFileBytes(dir + "/bmp/face.ico", EncodedPicture({16, 16}, "ICO"));
    WriteFileBytes(dir + "/broken.bmp", "BM broken");
    WriteFileBytes(dir + "/bmpnotes.txt", "text");
    // Nobody ever writes to it.
    QCOMPARE(mkfifo(QFile::encodeName(dir + "/pipe.bmp").constData(), 0600), 0);
}

void TestWindowEndurance::cleanupTestCase()
{
    qInstallMessageHandler(testLogHandler);
}

void TestWindowEndurance::randomUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    const int replaySeed = EnvironmentNumber("VL_ENDURANCE_SEED", -1);
    const int steps = EnvironmentNumber("VL_ENDURANCE_STEPS", kStepsPerChunk);
    if (replaySeed >= 0) {
        QTest::addRow("seed %d", replaySeed) << quint32(replaySeed) << steps;
        return;
    }
    for (int chunk = 1; chunk <= kChunks; ++chunk)
        QTest::addRow("seed %d", chunk) << quint32(chunk) << steps;
}

void TestWindowEndurance::randomUse()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QElapsedTimer timer;
    timer.start();
    EnduranceRun run(themes_.path(), ThemeFiles(), seed);
    for (int step = 0; step < steps; ++step) {
        const QString failure = run.Step();
        if (!failure.isEmpty()) {
            QFAIL(qPrintable(QString("seed %1, step %2: %3 (steps up to it: %4); replay with "
                                     "VL_ENDURANCE_SEED=%1 VL_ENDURANCE_STEPS=%5")
                                 .arg(seed)
                                 .arg(step)
                                 .arg(failure, run.RecentActions())
                                 .arg(step + 1)));
        }
    }
    qInfo("seed %u: %d steps in %lld ms", seed, steps, timer.elapsed());
}

QTEST_MAIN(TestWindowEndurance)
#include "tst_windowendurance.moc"

/*
 * Builds the main window and turns its clicks, keys, menus and drops into commands on one shared
 * workspace. Work that can fail goes through RunCommand to the runner, and the commands call back
 * into the window for status text, cursor, button states and event processing. The usual path is
 * folder, file list, ReadThemeFile, RunAnalyse, RunAddProperties, and then a preview of the entry
 * selected on the right. The reloader repeats the same steps through RunStep. Both trees show
 * outlines owned by the workspace, so controls are built before their signals are bound and are
 * destroyed before the workspace.
 */
#include "app/TForm1.h"

#include "app/CommandRunner.h"
#include "app/PictureLoader.h"
#include "app/ProblemsDialog.h"
#include "app/TextEditorDialog.h"
#include "app/WindowDescription.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/DriveComboBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/FilterComboBox.h"
#include "app/controls/FocusMarker.h"
#include "app/controls/HiddenTextList.h"
#include "app/controls/TreeFinder.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "app/desktop/AppSettings.h"
#include "app/desktop/ProgramIcon.h"
#include "app/desktop/ThemeFolderLookup.h"
#include "core/analysis/ImageEntry.h"
#include "core/check/ThemeCheck.h"
#include "core/check/ThemeReport.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"
#include "core/text/TextFunctions.h"
#include "layout/TLayoutPanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

// The order of the calls matters: BindEvents connects signals of the controls and of runner_, so
// both have to exist by then, and SetUpKeyboard needs the finished controls for its tab order,
// tooltips and names.
TForm1::TForm1(QWidget *parent) : QWidget(parent), commands_(workspace_, *this)
{
    SetUpWindow();
    CreateLayoutPanel1();
    runner_ = new CommandRunner(*this);
    BindEvents();
    SetUpKeyboard();
    setAcceptDrops(true);
}

// Left to Qt, the child widgets would be deleted by the QWidget destructor, which runs after the
// members, workspace_ included, are gone. Deleting them here reverses that order, and Qt takes a
// deleted child off its parent's list, so nothing is deleted twice.
TForm1::~TForm1()
{
    // Nothing is read again into a window on its way out.
    delete reloader_;
    // It watches ObjectProps.
    thumbnails_.reset();
    // The controls show the workspace's lists and trees: they go first.
    delete LayoutPanel1;
}

void TForm1::SetUpWindow()
{
    setObjectName(QStringLiteral("Form1"));
    // The caption is the window's fixed text; it does not follow the program's version.
    setWindowTitle(QStringLiteral("Vantelle Theme Analyser v 0.01"));
    setWindowIcon(ProgramIcon());
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    resize(kClientWidth, kClientHeight);
    // Centres the window on the part of the screen that is free of task bars. For an 800 by 600
    // window on a free area of 1920 by 1040 at the origin, the centre is (959, 519) and the top
    // left corner becomes (560, 220). Without a screen the window keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

// LayoutPanel1 is the parent of all the other panels and of the status bar, so deleting it in the
// destructor takes every control with it. Each panel gets its design bounds first and its stored
// layout second.
void TForm1::CreateLayoutPanel1()
{
    LayoutPanel1 = new vl::layout::TLayoutPanel(this);
    Place(LayoutPanel1, QStringLiteral("LayoutPanel1"));
    ReadStoredLayout(*LayoutPanel1, QStringLiteral("LayoutPanel1"));

    CheckList = new HiddenTextList(workspace_.LevelNames, LayoutPanel1);
    Place(CheckList, QStringLiteral("CheckList"));
    CreateLayoutPanel2();
    CreateLayoutPanel3();
    CreateStatusBar();
}

// The two flags of each button are visible and enabled. Analyse, Exporttofile and AddProperties
// start visible but disabled and wait for SetCommandEnabled; AddToTree, Button1 and AddTexttoID
// start hidden.
void TForm1::CreateLayoutPanel2()
{
    LayoutPanel2 = new vl::layout::TLayoutPanel(LayoutPanel1);
    Place(LayoutPanel2, QStringLiteral("LayoutPanel2"));
    ReadStoredLayout(*LayoutPanel2, QStringLiteral("LayoutPanel2"));

    DriveComboBox1 = new DriveComboBox(LayoutPanel2);
    Place(DriveComboBox1, QStringLiteral("DriveComboBox1"));
    DirectoryListBox1 = new DirectoryListBox(LayoutPanel2);
    Place(DirectoryListBox1, QStringLiteral("DirectoryListBox1"));
    FilterComboBox1 = new FilterComboBox(LayoutPanel2);
    Place(FilterComboBox1, QStringLiteral("FilterComboBox1"));
    Analyse = CreateButton(LayoutPanel2, QStringLiteral("Analyse"), QStringLiteral("Analyse"), true,
                           false);
    AddToTree = CreateButton(LayoutPanel2, QStringLiteral("AddToTree"),
                             QStringLiteral("Add To Tree"), false, true);
    Button1 =
        CreateButton(LayoutPanel2, QStringLiteral("Button1"), QStringLiteral("Sort"), false, false);
    Exporttofile = CreateButton(LayoutPanel2, QStringLiteral("Exporttofile"),
                                QStringLiteral("Export"), true, false);
    FileListBox1 = new FileListBox(LayoutPanel2);
    Place(FileListBox1, QStringLiteral("FileListBox1"));
    // The signals that keep the file list in step with the folder and the filter are connected
    // later, in BindEvents, so its first folder and mask are handed over here.
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    FileListBox1->SetMask(FilterComboBox1->Mask());
    ObjectList = new HiddenTextList(workspace_.ParentLines, LayoutPanel2);
    Place(ObjectList, QStringLiteral("ObjectList"));
    AddTexttoID = CreateButton(LayoutPanel2, QStringLiteral("AddTexttoID"),
                               QStringLiteral("Add Text"), false, true);
    AddProperties = CreateButton(LayoutPanel2, QStringLiteral("AddProperties"),
                                 QStringLiteral("Add Properties"), true, false);
    ScrollBox1 = new QScrollArea(LayoutPanel2);
    Place(ScrollBox1, QStringLiteral("ScrollBox1"));
    // Made without a parent because setWidget below gives the label to the scroll area, which owns
    // it from then on.
    VLImage = new QLabel;
    Place(VLImage, QStringLiteral("VLImage"));
    VLImage->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(VLImage);
}

// The trees are views on two separate outlines of the workspace, ObjectOutline on the left and
// PropertyOutline on the right. ExpandAll relies on this pairing to find the tree for an outline.
void TForm1::CreateLayoutPanel3()
{
    LayoutPanel3 = new vl::layout::TLayoutPanel(LayoutPanel1);
    Place(LayoutPanel3, QStringLiteral("LayoutPanel3"));
    ReadStoredLayout(*LayoutPanel3, QStringLiteral("LayoutPanel3"));

    ThemeList = new HiddenTextList(workspace_.ThemeLines, LayoutPanel3);
    Place(ThemeList, QStringLiteral("ThemeList"));
    TreeView1 = new THETreeView(workspace_.ObjectOutline, LayoutPanel3);
    Place(TreeView1, QStringLiteral("TreeView1"));
    ObjectProps = new THETreeView(workspace_.PropertyOutline, LayoutPanel3);
    Place(ObjectProps, QStringLiteral("ObjectProps"));
}

void TForm1::CreateStatusBar()
{
    StatusBar1 = new TwoPanelStatusBar(LayoutPanel1);
    Place(StatusBar1, QStringLiteral("StatusBar1"));
    LayoutPanel1->SetBottomAligned(StatusBar1);
}

// One name serves as object name and as the key for the design bounds, so renaming a control here
// also changes which bounds it is given.
void TForm1::Place(QWidget *control, const QString &name)
{
    control->setObjectName(name);
    control->setGeometry(DesignBounds(name));
}

QPushButton *TForm1::CreateButton(QWidget *parent, const QString &name, const QString &caption,
                                  bool visible, bool enabled)
{
    auto *button = new QPushButton(caption, parent);
    Place(button, name);
    button->setVisible(visible);
    button->setEnabled(enabled);
    return button;
}

// DirectoryChanged is the hub of the folder controls: a chosen drive, an opened folder or a call
// from code changes DirectoryListBox1 alone, and its signal then moves the drive box and the file
// list along. A click in the file list starts the reader.
void TForm1::BindEvents()
{
    connect(DriveComboBox1, &DriveComboBox::DriveChosen, this,
            [this](const std::string &folder) { MoveToFolder(folder); });
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        RunCommand([this, item] { DirectoryListBox1->OpenEntry(DirectoryListBox1->row(item)); });
    });
    connect(DirectoryListBox1, &DirectoryListBox::DirectoryChanged, this,
            [this](const std::string &folder) {
                DriveComboBox1->FollowDirectory(folder);
                FileListBox1->SetDirectory(folder);
            });
    connect(FilterComboBox1, &FilterComboBox::MaskChanged, FileListBox1, &FileListBox::SetMask);
    connect(FileListBox1, &FileListBox::FileClicked, this,
            [this](const std::string &path) { FileListBox1DblClick(path); });
    connect(Analyse, &QPushButton::clicked, this, &TForm1::AnalyseClick);
    connect(AddToTree, &QPushButton::clicked, this, &TForm1::AddToTreeClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Exporttofile, &QPushButton::clicked, this, &TForm1::ExporttofileClick);
    connect(AddTexttoID, &QPushButton::clicked, this, &TForm1::AddTexttoIDClick);
    connect(AddProperties, &QPushButton::clicked, this, &TForm1::AddPropertiesClick);
    connect(ObjectProps, &QAbstractItemView::clicked, this, &TForm1::ObjectPropsClick);
    connect(ObjectProps, &THETreeView::KeyPressed, this, &TForm1::ObjectPropsKeyPress);
    connect(ObjectProps, &THETreeView::KeyReleased, this, &TForm1::ObjectPropsKeyUp);
    connect(ObjectProps, &THETreeView::MouseDown, this, &TForm1::ObjectPropsMouseDown);
    // PreviewSelectedImage reads this flag to tell a fresh action of the user from another event
    // of the same action.
    connect(ObjectProps, &THETreeView::InputReceived, this,
            [this] { treeInputSinceFailure_ = true; });
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &TForm1::ShowTreeMenu);
    // A right click on ObjectProps opens the selected picture; its menu is the keyboard's.
    ObjectProps->setContextMenuPolicy(Qt::CustomContextMenu);
    ObjectProps->SetMouseOpensMenu(false);
    connect(ObjectProps, &QWidget::customContextMenuRequested, this, &TForm1::ShowPropertiesMenu);
    // Created before the hint functions are installed below, since NodeHint asks it for
    // decorations and for the reasons a picture cannot be shown.
    thumbnails_ = std::make_unique<PictureThumbnails>(*ObjectProps, pictureHints_);
    for (THETreeView *tree : {TreeView1, ObjectProps}) {
        tree->Model().SetNodeHints([this, tree](const vl::OutlineNode &node, int role) {
            return NodeHint(*tree, node, role);
        });
    }
    // Qt calls directly connected slots in the order of connection. The window is connected before
    // BindReload connects the reloader, so when a command ends the trees and finders are usable
    // again before the reloader hears of it.
    connect(runner_, &CommandRunner::CommandStarted, this, &TForm1::CommandStarted);
    connect(runner_, &CommandRunner::CommandEnded, this, &TForm1::CommandEnded);
    BindFind();
    BindReload();
    BindOpenAtLine();
}

// Connects the reloader to what it has to know: the end of commands, edits made in place and moves
// in the trees. Ran, called inside the commands themselves, tells it which steps have been carried
// out.
void TForm1::BindReload()
{
    reloader_ = new ThemeReloader(*this, AppSettings::Path(), this);
    reloadAction_ = new QAction(QStringLiteral("Reload"), this);
    reloadAction_->setShortcut(QKeySequence(Qt::Key_F5));
    reloadAction_->setShortcutVisibleInContextMenu(true);
    connect(reloadAction_, &QAction::triggered, reloader_, &ThemeReloader::ReloadByHand);
    // The action belongs to the window as well as to the tree menu; without this F5 would do
    // nothing while the menu is closed.
    addAction(reloadAction_);
    followAction_ = new QAction(QStringLiteral("Follow file changes"), this);
    followAction_->setCheckable(true);
    // Set before toggled is connected, so that showing the stored choice does not call
    // SetFollowing.
    followAction_->setChecked(reloader_->Following());
    connect(followAction_, &QAction::toggled, reloader_, &ThemeReloader::SetFollowing);
    connect(runner_, &CommandRunner::CommandEnded, reloader_, &ThemeReloader::CommandEnded);
    for (THETreeView *tree : {TreeView1, ObjectProps}) {
        connect(&tree->Model(), &OutlineModel::NodeEdited, reloader_, &ThemeReloader::NodeEdited);
        connect(tree, &THETreeView::EditingEnded, reloader_, &ThemeReloader::EditingEnded);
        // Where the author moves in a tree is the view a reload puts back.
        const auto touched = [this] { reloader_->TreeTouched(); };
        connect(tree, &THETreeView::InputReceived, reloader_, touched);
        connect(tree, &QTreeView::expanded, reloader_, touched);
        connect(tree, &QTreeView::collapsed, reloader_, touched);
        // Slider actions are what scrolling by hand triggers. A plain setValue does not emit
        // actionTriggered, so a scroll position set by code is not taken for a move by the author.
        connect(tree->verticalScrollBar(), &QAbstractSlider::actionTriggered, reloader_, touched);
        connect(tree->horizontalScrollBar(), &QAbstractSlider::actionTriggered, reloader_, touched);
    }
}

// Each tree has its own finder, but the window has one action for each find command. Which finder
// an action reaches is decided when it is triggered, by TreeInUse, not when it is made.
void TForm1::BindFind()
{
    // Asks the runner at the moment of the call, so a finder can tell at any time whether a
    // command is changing the outline it searches.
    const auto busy = [this] { return runner_->IsRunning(); };
    leftFinder_ = new TreeFinder(*TreeView1, busy);
    rightFinder_ = new TreeFinder(*ObjectProps, busy);
    for (THETreeView *tree : {TreeView1, ObjectProps})
        connect(tree, &THETreeView::FindRequested, this, [this, tree] { FinderOf(*tree).Open(); });
    // Remembers the tree that had the focus last, counting focus on a child such as its in-place
    // editor. The new widget is null when the application loses the focus, and the memory is then
    // left as it is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (THETreeView *tree : {TreeView1, ObjectProps}) {
            if (now != nullptr && (now == tree || tree->isAncestorOf(now)))
                lastTree_ = tree;
        }
    });
    const auto makeAction = [this](const QString &text, const QKeySequence &keys,
                                   void (TreeFinder::*step)()) {
        auto *action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this,
                [this, step] { (FinderOf(TreeInUse()).*step)(); });
        this->addAction(action);
        return action;
    };
    findAction_ = makeAction(QStringLiteral("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TreeFinder::Open);
    findNextAction_ =
        makeAction(QStringLiteral("Find Next"), QKeySequence(Qt::Key_F3), &TreeFinder::Next);
    findPreviousAction_ = makeAction(QStringLiteral("Find Previous"),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F3), &TreeFinder::Previous);
}

// Picks the tree a shared action is meant for: first the tree whose menu is open, then the one
// holding the focus, then the one that held it last, and the left tree if neither ever did. After
// a click in ObjectProps and a Tab to a button, Ctrl+F therefore still searches ObjectProps.
THETreeView &TForm1::TreeInUse() const
{
    if (menuTree_ != nullptr)
        return *menuTree_;
    const QWidget *focus = focusWidget();
    for (THETreeView *tree : {TreeView1, ObjectProps}) {
        if (focus != nullptr && (focus == tree || tree->isAncestorOf(focus)))
            return *tree;
    }
    return lastTree_ != nullptr ? *lastTree_ : *TreeView1;
}

TreeFinder &TForm1::FinderOf(const THETreeView &tree) const
{
    return &tree == ObjectProps ? *rightFinder_ : *leftFinder_;
}

// The actions are the window's own, not copies, so disabling one here also disables its key.
// Whoever calls this has to call EndOutlineMenu once the menu has closed, or the key stays dead.
// Reload and the follow switch are offered on the left tree only.
void TForm1::AddOutlineActions(QMenu &menu, THETreeView &tree)
{
    const vl::OutlineNode *node = tree.SelectedNode();
    openAtLineAction_->setEnabled(node != nullptr && !ThemeFileOf(tree, *node).empty());
    menu.addAction(openAtLineAction_);
    menu.addAction(findAction_);
    if (&tree == TreeView1) {
        reloadAction_->setEnabled(!reloader_->Watch().Path().empty());
        menu.addAction(reloadAction_);
        menu.addSeparator();
        // setChecked emits toggled only on a change, and then SetFollowing merely receives the
        // value that Following has just returned.
        followAction_->setChecked(reloader_->Following());
        menu.addAction(followAction_);
    } else {
        menu.addSeparator();
    }
    menu.addAction(textEditorAction_);
}

void TForm1::EndOutlineMenu()
{
    // From here on TreeInUse goes by the focus again. A pointer left behind would tie every later
    // shortcut to the tree of this menu.
    menuTree_ = nullptr;
    // Disabled for the menu only: their keys work whenever there is something to do.
    openAtLineAction_->setEnabled(true);
    reloadAction_->setEnabled(true);
}

void TForm1::BindOpenAtLine()
{
    openAtLineAction_ = new QAction(QStringLiteral("Open at Line"), this);
    openAtLineAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    openAtLineAction_->setShortcutVisibleInContextMenu(true);
    connect(openAtLineAction_, &QAction::triggered, this, &TForm1::OpenAtLine);
    addAction(openAtLineAction_);
    textEditorAction_ = new QAction(QStringLiteral("Text Editor..."), this);
    connect(textEditorAction_, &QAction::triggered, this, &TForm1::ShowTextEditorDialog);
}

void TForm1::ShowTextEditorDialog()
{
    THETreeView &tree = TreeInUse();
    const vl::OutlineNode *node = tree.SelectedNode();
    const std::string file = node ? ThemeFileOf(tree, *node) : workspace_.ThemeFile;
    TextEditorDialog dialog(editor_, file.empty() ? QString() : vl::LosslessFileNameText(file),
                            node ? std::max(node->Line(), 1) : 1, this);
    dialog.exec();
}

// Tells which theme file a node's line number belongs to. On the right, image entries and the
// other nodes can stem from different files, so the two are asked for separately. Callers treat an
// empty name as nothing to open.
const std::string &TForm1::ThemeFileOf(const THETreeView &tree, const vl::OutlineNode &node) const
{
    if (&tree == TreeView1)
        return workspace_.ThemeFile;
    // The property outline outlives the reads of other themes.
    return pictureHints_.IsEntry(node) ? workspace_.EntriesThemeFile()
                                       : workspace_.PropertiesThemeFile;
}

QVariant TForm1::NodeHint(const THETreeView &tree, const vl::OutlineNode &node, int role) const
{
    QVariant picture = &tree == ObjectProps ? pictureHints_.Data(node, role) : QVariant();
    // The test of thumbnails_ matters on the way out: the destructor resets it while ObjectProps
    // still exists and may ask for hints.
    if (&tree == ObjectProps && thumbnails_) {
        // A picture found: its thumbnail, or the warning icon and why it cannot be shown.
        if (role == Qt::DecorationRole && picture.isNull())
            picture = thumbnails_->Decoration(node);
        const QString problem = role == Qt::ToolTipRole ? thumbnails_->Problem(node) : QString();
        if (!problem.isEmpty())
            picture = picture.isNull() ? problem : picture.toString() + u'\n' + problem;
    }
    if (role != Qt::ToolTipRole)
        return picture;
    const std::string &file = ThemeFileOf(tree, node);
    if (file.empty())
        return picture;
    QString tip = vl::ReadableFileName(file);
    // Line numbers start at 1; a node without one gets the bare file name.
    if (node.Line() > 0)
        tip += u':' + QString::number(node.Line());
    if (!picture.isNull())
        tip += u'\n' + picture.toString();
    return tip;
}

// The menu entry is greyed out when there is nothing to open, but Ctrl+E can arrive without a
// menu, so the same two conditions are tested again here.
void TForm1::OpenAtLine()
{
    THETreeView &tree = TreeInUse();
    const vl::OutlineNode *node = tree.SelectedNode();
    if (node == nullptr || ThemeFileOf(tree, *node).empty())
        return;
    // The editor is started directly with the file as one argument, never through a shell.
    const QString failure =
        editor_.Open(vl::LosslessFileNameText(ThemeFileOf(tree, *node)), std::max(node->Line(), 1));
    if (!failure.isEmpty())
        StatusBar1->SetPanelText(1, failure);
}

void TForm1::SetUpKeyboard()
{
    // The captions stay as designed: the keys are told in the tooltips.
    AddShortcut(Analyse, QKeySequence(Qt::ALT | Qt::Key_A),
                QStringLiteral("Analyse the theme file read: build, sort and annotate the "
                               "outline"));
    AddShortcut(AddProperties, QKeySequence(Qt::ALT | Qt::Key_P),
                QStringLiteral("Add Properties: list each object's image files under it in the "
                               "right-hand outline"));
    AddShortcut(Exporttofile, QKeySequence(Qt::ALT | Qt::Key_E),
                QStringLiteral("Export the outline to a text file and open it"));
    const QList<QWidget *> order = {DriveComboBox1, DirectoryListBox1, FileListBox1, Analyse,
                                    AddProperties,  Exporttofile,      TreeView1,    ObjectProps,
                                    ScrollBox1,     FilterComboBox1};
    // setTabOrder only links two neighbours, so the chain has to be built from front to back: the
    // ten controls take nine calls, each starting where the previous one ended.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Lets the preview be reached by Tab as well as by a click, so that the keyboard can scroll a
    // large picture.
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    NameControls();
    focusMarker_ = new FocusMarker(*this);
}

void TForm1::AddShortcut(QPushButton *button, const QKeySequence &keys, const QString &what)
{
    auto *shortcut = new QShortcut(keys, this);
    // click() does nothing on a disabled button but would still run a hidden one, hence both
    // tests. With the button as context, the connection ends when the button is deleted.
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
    button->setToolTip(what + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                       u')');
}

// Gives screen readers a name and a description for each control, as the object names are only
// keys for the design. A new control needs its own row in the table.
void TForm1::NameControls()
{
    struct Description
    {
        QWidget *control;
        const char *name;
        const char *description;
    };
    const Description descriptions[] = {
        {DriveComboBox1, "Drive", "The drive whose folders the folder list shows"},
        {DirectoryListBox1, "Folders",
         "The current folder's ancestors and sub-folders; Enter opens the folder"},
        {FileListBox1, "Theme files",
         "The theme files of the folder; selecting one reads it and enables Analyse"},
        {FilterComboBox1, "File type", "Which files the file list shows"},
        {Analyse, "Analyse", "Builds the outline of the theme's objects"},
        {AddProperties, "Add Properties", "Lists each object's image files under it"},
        {Exporttofile, "Export", "Writes the outline to a text file and opens it"},
        {ScrollBox1, "Picture preview", "The picture of the image entry selected on the right"},
        {VLImage, "Picture", "The previewed picture"},
        {TreeView1, "Object outline",
         "The theme's objects with their comments; the menu key offers the problems report; "
         "F5 reads the theme again, Ctrl+F finds, Ctrl+E opens the line in the text editor"},
        {ObjectProps, "Objects and image files",
         "The outline with each object's image files; selecting one previews it, a right click "
         "opens it for editing"},
        {StatusBar1, "Status", "What a command does and how far it has come"},
    };
    for (const Description &entry : descriptions) {
        entry.control->setAccessibleName(QString::fromUtf8(entry.name));
        entry.control->setAccessibleDescription(QString::fromUtf8(entry.description));
    }
}

void TForm1::FormCreate()
{
    RunCommand([this] { LookUpThemeFolder(); });
}

// Used when a theme is named at the start: a failed folder lookup is only noted in the status bar
// and does not fail the command, since the named theme can be opened without it.
void TForm1::FormCreateForNamedTheme()
{
    RunCommand([this] {
        try {
            LookUpThemeFolder();
        } catch (const std::exception &error) {
            StatusBar1->SetPanelText(1, vl::ReadableFileName(error.what()));
        }
    });
}

// CurrentThemeDir is set before the list moves there, so it keeps the folder found even when the
// list cannot show it.
void TForm1::LookUpThemeFolder()
{
    const QString folder = ThemeFolderLookup().Lookup();
    workspace_.CurrentThemeDir = vl::FileNameBytes(folder);
    DirectoryListBox1->SetDirectory(workspace_.CurrentThemeDir);
}

void TForm1::SetThemeDir(const QString &folder)
{
    SetThemeDir(vl::FileNameBytes(folder));
}

// Sets the theme folder of the workspace as well as the folder shown; MoveToFolder changes only
// the latter. The workspace gets an absolute path, which does not depend on the working directory.
void TForm1::SetThemeDir(const std::string &folder)
{
    RunCommand([this, folder] {
        workspace_.CurrentThemeDir = vl::CleanPath(vl::AbsolutePath(folder));
        DirectoryListBox1->SetDirectory(folder);
    });
}

void TForm1::OpenThemeFile(const QString &path)
{
    OpenThemeFile(vl::FileNameBytes(path));
}

// Opens a file by way of the controls, so that the window ends up as if the user had found the
// file and clicked it. The first command moves the folder list and checks that the file is shown
// there; the read is a second command.
void TForm1::OpenThemeFile(const std::string &path)
{
    const std::string file = vl::AbsolutePath(path);
    const std::string name = vl::NameOfPath(file);
    bool listed = false;
    RunCommand([&] {
        if (!vl::IsRegularFile(file))
            throw vl::EFileError("Cannot open file " + path);
        // The file list follows through DirectoryChanged before this call returns, which is why
        // the next line can already ask it for the name. A file that the current filter hides is
        // refused.
        DirectoryListBox1->SetDirectory(vl::FolderOfPath(file));
        listed = FileListBox1->HoldsFileNamed(name);
        if (!listed) {
            throw vl::EFileError(path + " is not a theme file (" +
                                 FileListBox1->Mask().toStdString() + ")");
        }
    });
    // The selection runs the reader as its own command, as a click would; the file that is
    // selected already is read again, as a click on it would.
    if (listed && FileListBox1->CurrentName() == name)
        FileListBox1DblClick(FileListBox1->FilePath());
    else if (listed)
        FileListBox1->SelectFileNamed(name);
}

// A path that is neither a folder nor a file goes to OpenThemeFile as well, whose check then
// reports that it cannot be opened.
void TForm1::OpenNamedTheme(const std::string &path)
{
    if (vl::IsFolder(path))
        MoveToFolder(vl::AbsolutePath(path));
    else
        OpenThemeFile(path);
}

void TForm1::FormDestroy()
{
    workspace_.CurrentThemeDir.clear();
}

void TForm1::MoveToFolder(const std::string &folder)
{
    RunCommand([this, folder] { DirectoryListBox1->SetDirectory(folder); });
}

// The gate for everything that may fail or take long. A false result means the command did not
// complete. The command is captured by reference and callers read their locals right afterwards,
// so it has to run to its end inside Run.
bool TForm1::RunCommand(const std::function<void()> &command)
{
    return runner_->Run([this, &command] {
        // Out of memory anywhere, the window says what the analysis would have said.
        vl::WithinBudget(workspace_.Memory, command);
    });
}

// Zero stands for the default budget; any other value is the limit in force. Both calls of
// CheckTheme pass it on.
std::size_t TForm1::ReportBudget() const
{
    // The report keeps to the budget the window was started with.
    return workspace_.Memory.IsDefault() ? 0 : workspace_.Memory.Limit();
}

// Runs a command and, if it failed with a list or tree error, looks for the line of the theme that
// caused it. The exceptions are thrown on so that the runner still reports them. The search waits
// until the command is over and its memory budget no longer applies. Other errors get no
// explanation.
bool TForm1::RunExplainedCommand(const std::function<void()> &command)
{
    bool explicable = false;
    failureCause_.clear();
    const bool ran = RunCommand([&] {
        try {
            command();
        } catch (const vl::EListError &) {
            explicable = true;
            throw;
        } catch (const vl::ETreeError &) {
            explicable = true;
            throw;
        }
    });
    if (explicable)
        ShowFailureCause();
    return ran;
}

// Returns null when the workspace holds a different file from the one last read successfully, so
// that a report never mixes one theme's name with another's text.
std::shared_ptr<const std::string> TForm1::ReadThemeBytes() const
{
    // The report explains the theme as the window read it, not as the file may be now.
    return workspace_.ThemeFile == vl::FileNameBytes(themePath_) ? workspace_.ThemeBytes()
                                                                 : nullptr;
}

void TForm1::ShowFailureCause()
{
    if (themePath_.isEmpty())
        return;
    try {
        // The pictures play no part in why a command failed: none is loaded.
        const vl::ThemeProblems problems = vl::CheckTheme(
            vl::FileNameBytes(themePath_), std::string(),
            [](const QString &, const std::string &) { return QString(); }, ReportBudget(),
            ReadThemeBytes());
        if (const vl::ThemeProblem *cause = vl::FailureCause(problems)) {
            // Message and code go in together in one call. With separate calls, a %3 inside the
            // message would be replaced by the code.
            failureCause_ = QStringLiteral("Line %1: %2 [%3]")
                                .arg(cause->line)
                                .arg(cause->message, cause->code);
            StatusBar1->SetPanelText(1, failureCause_);
        }
    } catch (const std::exception &) {
        // The error box has said what failed; the reason is a bonus.
    }
}

// A command may rebuild the outlines, so both trees and both finders let go of them first;
// CommandEnded is the counterpart and has to follow in every case.
void TForm1::CommandStarted()
{
    TreeView1->BeginCommand();
    ObjectProps->BeginCommand();
    leftFinder_->Forget();
    rightFinder_->Forget();
}

// A close put off by closeEvent is repeated through the event loop, so that the runner has
// returned from this signal before the window goes away.
void TForm1::CommandEnded()
{
    TreeView1->EndCommand();
    ObjectProps->EndCommand();
    leftFinder_->Resume();
    rightFinder_->Resume();
    // Closing waited for the command.
    if (closePending_)
        QTimer::singleShot(0, this, &QWidget::close);
}

// A window closed in the middle of a command would pull the workspace from under it, so the close
// is refused, noted, and repeated by CommandEnded. closed_ then keeps Busy true, so that no reload
// starts in a closed window.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (runner_->IsRunning()) {
        closePending_ = true;
        event->ignore();
        return;
    }
    closePending_ = false;
    closed_ = true;
    QWidget::closeEvent(event);
}

// Tells the reloader to wait. Besides a running command, an open dialog or menu counts, because a
// reload would replace the nodes it was opened for.
bool TForm1::Busy() const
{
    return runner_->IsRunning() || closePending_ || closed_ ||
           QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

bool TForm1::EditingInPlace() const
{
    return TreeView1->IsEditing() || ObjectProps->IsEditing();
}

// Runs one step for the reloader and returns the error text, or the empty text on success. When a
// cause in the theme was found, it follows the error in brackets.
QString TForm1::RunStep(ReloadHost::Step step, const std::string &path, bool quiet)
{
    // Saving a half-written object must not put a box up behind the author's editor.
    if (quiet)
        runner_->SetErrorSink([](const QString &) {});
    // Reading goes through plain RunCommand, which leaves this text alone; without clearing it, a
    // failed read would be given the reason of an earlier failure.
    failureCause_.clear();
    bool ran = false;
    switch (step) {
    case ReloadHost::Step::Read:
        ran = ReadThemeFile(path);
        break;
    case ReloadHost::Step::Analyse:
        ran = RunAnalyse();
        break;
    case ReloadHost::Step::AddProperties:
        ran = RunAddProperties();
        break;
    }
    // Back to the normal way of reporting, so that the next command the user starts shows its
    // errors again.
    runner_->SetErrorSink({});
    if (ran)
        return {};
    const QString error = runner_->LastError();
    return failureCause_.isEmpty() ? error : error + QStringLiteral(" (") + failureCause_ + u')';
}

// Each tree is captured against its own default: expanded on the left, collapsed on the right.
OutlineViewStates TForm1::CaptureView() const
{
    return {OutlineViewState::Capture(*TreeView1, OutlineViewState::Default::Expanded),
            OutlineViewState::Capture(*ObjectProps, OutlineViewState::Default::Collapsed)};
}

void TForm1::RestoreView(const OutlineViewStates &states)
{
    states.left.Restore(*TreeView1);
    states.right.Restore(*ObjectProps);
}

void TForm1::ShowNote(const QString &text)
{
    StatusBar1->SetPanelText(1, text);
}

bool TForm1::ConfirmDroppingEdits()
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    QStringLiteral("The outline holds edits made in place. Read the theme file "
                                   "again and lose them?"),
                    QMessageBox::NoButton, this);
    QPushButton *reload = box.addButton(QStringLiteral("Reload"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(QStringLiteral("Keep Edits"), QMessageBox::RejectRole);
    // Enter, Escape and closing the box all keep the edits; only a deliberate choice of Reload
    // loses them.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == reload;
}

// While a command runs the command runner holds every drag event back, so the drag is refused.
void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    AcceptDrag(*event);
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    AcceptDrag(*event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    // Judged anew, as the event carries the data only until this handler returns. The item is
    // copied into the timer's function for the same reason.
    const DroppedItem item = AcceptDrag(*event);
    // Opened once the drop has returned, so that the dragging program is not kept waiting.
    if (item.kind != DroppedItem::Kind::None)
        QTimer::singleShot(0, this, [this, item] { OpenDropped(item); });
}

// Taken as a copy only: a move would have the dragging program delete its file.
DroppedItem TForm1::AcceptDrag(QDropEvent &event) const
{
    // Entering, moving and dropping all ask here, so what the drag promises is what the drop does.
    // The current filter mask decides which files count as themes.
    const DroppedItem item = DroppedItem::Of(*event.mimeData(), FileListBox1->Mask());
    if (item.kind == DroppedItem::Kind::None || !(event.possibleActions() & Qt::CopyAction)) {
        event.ignore();
        return {};
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return item;
}

void TForm1::OpenDropped(const DroppedItem &item)
{
    switch (item.kind) {
    case DroppedItem::Kind::ThemeFile:
        OpenThemeFile(item.path);
        break;
    case DroppedItem::Kind::Folder:
        MoveToFolder(item.path);
        break;
    case DroppedItem::Kind::None:
        break;
    }
}

// Keeps LayoutPanel1 as large as the window. Qt holds back the resize event of a hidden widget
// until it is shown, so the resize in SetUpWindow does not arrive before the panel exists.
void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanel1->setGeometry(rect());
}

void TForm1::FileListBox1DblClick(const QString &path)
{
    FileListBox1DblClick(vl::FileNameBytes(path));
}

// Bound to FileClicked, so a single click is enough, whatever the name says.
void TForm1::FileListBox1DblClick(const std::string &path)
{
    ReadThemeFile(path);
}

// themePath_ is emptied before the read and set only after it succeeds. After a failed read it
// stays empty, which greys out Problems and stops the search for a failure cause.
bool TForm1::ReadThemeFile(const std::string &path)
{
    return RunCommand([this, path] {
        // The file asked for is followed even when it cannot be read: F5 tries it again.
        reloader_->Ran(ReloadHost::Step::Read, path);
        themePath_.clear();
        commands_.ReadTheme(path);
        // Kept losslessly: the report reads the file by the same bytes.
        themePath_ = vl::LosslessFileNameText(path);
    });
}

void TForm1::AnalyseClick()
{
    RunAnalyse();
}

// Shared by the button and the reloader, which needs the result to know whether to go on. Ran
// comes before the work, so that a failed analysis is also known to the reloader.
bool TForm1::RunAnalyse()
{
    return RunExplainedCommand([this] {
        reloader_->Ran(ReloadHost::Step::Analyse);
        commands_.Analyse();
        // ObjectProps holds a fresh copy: the entries the hints were for are gone.
        pictureHints_.Forget();
    });
}

// This handler and the next two run single steps on the object outline: build, sort, annotate.
// They use plain RunCommand, so a failure is reported without a search for its cause in the theme.
void TForm1::AddToTreeClick()
{
    RunCommand([this] { commands_.BuildObjectOutline(); });
}

void TForm1::Button1Click()
{
    RunCommand([this] { commands_.SortObjectOutline(); });
}

void TForm1::AddTexttoIDClick()
{
    RunCommand([this] { commands_.AnnotateComments(); });
}

void TForm1::AddPropertiesClick()
{
    RunAddProperties();
}

// NoteNodesBefore has to see the outline before AddImageEntries extends it; afterwards new entries
// could not be told from the nodes already there, which ThemeFileOf and the picture hints depend
// on.
bool TForm1::RunAddProperties()
{
    return RunExplainedCommand([this] {
        reloader_->Ran(ReloadHost::Step::AddProperties);
        // The entries made before an error stay, and so do their hints.
        pictureHints_.NoteNodesBefore(workspace_.PropertyOutline, workspace_.PictureFolder());
        commands_.AddImageEntries();
    });
}

void TForm1::ExporttofileClick()
{
    RunCommand([this] {
        try {
            commands_.ExportOutline();
        } catch (const vl::EOutputError &error) {
            // The error box keeps Export's own text; the reason is shown beside it.
            ShowStatus(vl::StatusPanel::Progress, error.Reason());
            // Thrown on so that the runner still treats the export as failed.
            throw;
        }
    });
}

// A click, a key press and a key release all end in the same preview, so one action can ask for
// the same picture more than once. PreviewSelectedImage keeps a failure from being reported each
// time.
void TForm1::ObjectPropsClick()
{
    RunCommand([this] { PreviewSelectedImage(); });
}

void TForm1::ObjectPropsKeyPress()
{
    RunCommand([this] { PreviewSelectedImage(); });
}

void TForm1::ObjectPropsKeyUp()
{
    RunCommand([this] { PreviewSelectedImage(); });
}

void TForm1::ObjectPropsMouseDown(Qt::MouseButton button)
{
    RunCommand([this, button] { EditSelectedImage(button); });
}

// Problems has no slot of its own: it is recognised by comparing the entry that exec returns,
// which is null when the menu is dismissed. Its dialog therefore opens after the shared actions
// have been restored.
void TForm1::ShowTreeMenu(const QPoint &at)
{
    QMenu menu(this);
    QAction *problems = menu.addAction(QStringLiteral("Problems..."));
    problems->setEnabled(!themePath_.isEmpty());
    AddOutlineActions(menu, *TreeView1);
    // Has to be set before exec, because the shared actions fire while the menu is still closing
    // and ask TreeInUse for their tree.
    menuTree_ = TreeView1;
    QAction *chosen = menu.exec(TreeView1->viewport()->mapToGlobal(at));
    // The chosen entry has run already, for the tree of the menu.
    EndOutlineMenu();
    if (chosen == problems)
        ShowProblems();
}

void TForm1::ShowPropertiesMenu(const QPoint &at)
{
    QMenu menu(this);
    const vl::OutlineNode *node = ObjectProps->SelectedNode();
    QAction *open = menu.addAction(QStringLiteral("Open Picture"));
    // Only a node whose text yields a picture's file name can be opened.
    open->setEnabled(node != nullptr && vl::EditedFileName(node->Text()).has_value());
    QAction *problems = menu.addAction(QStringLiteral("Problems..."));
    problems->setEnabled(!themePath_.isEmpty());
    AddOutlineActions(menu, *ObjectProps);
    menuTree_ = ObjectProps;
    QAction *chosen = menu.exec(ObjectProps->viewport()->mapToGlobal(at));
    EndOutlineMenu();
    // Takes the same path as a right click, which looks up the selected node again instead of
    // using the one from before the menu.
    if (chosen == open)
        ObjectPropsMouseDown(Qt::RightButton);
    else if (chosen == problems)
        ShowProblems();
}

void TForm1::ShowProblems()
{
    if (themePath_.isEmpty())
        return;
    vl::ThemeProblems problems;
    const QString path = themePath_;
    // The busy cursor goes over whatever the window shows, and that comes back afterwards.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A failed check comes back as false, not as an exception, so the cursor is restored either
    // way and a half-filled report is not shown.
    const bool checked = RunCommand([&] {
        // Pictures beside the theme, as the preview and --check look for them.
        problems = vl::CheckTheme(vl::FileNameBytes(path), std::string(), PictureLoader::ProblemOf,
                                  ReportBudget(), ReadThemeBytes());
    });
    QGuiApplication::restoreOverrideCursor();
    if (!checked)
        return;
    // The dialog opens lines with the same editor settings as Open at Line. While it is up, Busy
    // is true and a reload has to wait.
    ProblemsDialog dialog(
        path, problems, [this](const QString &file, int line) { return editor_.Open(file, line); },
        this);
    dialog.exec();
}

// Shows the picture named by the selected node. Nodes that name no picture leave the preview as it
// is, and so does a picture that fails to load.
void TForm1::PreviewSelectedImage()
{
    const vl::OutlineNode *node = ObjectProps->SelectedNode();
    if (node == nullptr)
        return;
    const std::optional<std::string> fileName = vl::PreviewedFileName(node->Text());
    if (!fileName)
        return;
    // The shown picture stays when loading fails.
    const vl::PictureFile file = vl::LocatePicture(workspace_.PictureFolder(), *fileName);
    QImage picture;
    try {
        picture = PictureLoader::Load(file.shownPath, file.path);
    } catch (const std::exception &) {
        // Reports a failure once per action. The first failure stores node and path and clears the
        // flag; the key release that follows finds the same pair with no new input and returns
        // quietly. The next click or key sets the flag, and the error is shown again.
        const bool reported = failedPreview_.node == node && failedPreview_.path == file.path;
        if (reported && !treeInputSinceFailure_)
            return;
        failedPreview_ = {node, file.path};
        treeInputSinceFailure_ = false;
        throw;
    }
    // After a success, a later failure of the same picture counts as new.
    failedPreview_ = {};
    VLImage->setPixmap(QPixmap::fromImage(picture));
    // The scroll area does not resize its widget by itself, so the label takes the picture's size;
    // otherwise a large picture would be cut off without scroll bars.
    VLImage->resize(picture.size());
}

// Answers every mouse button but acts on the right one only. Both the shown path and the path
// actually opened must name a picture, or nothing is launched.
void TForm1::EditSelectedImage(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    const vl::OutlineNode *node = ObjectProps->SelectedNode();
    if (node == nullptr)
        return;
    const std::optional<std::string> fileName = vl::EditedFileName(node->Text());
    if (!fileName)
        return;
    const std::string folder = workspace_.PictureFolder();
    const vl::PictureFile file = vl::LocatePicture(folder, *fileName);
    // A theme file comes from outside: only pictures go to the desktop.
    if (vl::IsPictureFile(file.shownPath) && vl::IsPictureFile(vl::ReadableFileName(file.path)))
        ShellLaunch(file.path, std::string(), folder, 1);
}

void TForm1::ShowStatus(vl::StatusPanel panel, const std::string &text)
{
    // The enum's value is used as the panel's index, so its order has to match the panels of the
    // status bar.
    StatusBar1->SetPanelBytes(static_cast<int>(panel), text);
    // A new phase may begin a long step that processes no events (a sort, an index): the
    // window repaints before it, so that it is seen and the wait between repaints halves.
    if (panel == vl::StatusPanel::Phase && runner_->IsRunning())
        eventPump_.Pump();
}

void TForm1::SetCursor(vl::CursorShape shape)
{
    cursor_.Set(shape);
}

// Called by long commands so that the window stays alive. A close request may arrive here, which
// is why closeEvent can meet a running command.
void TForm1::ProcessEvents()
{
    eventPump_.Pump();
}

// There is no default case, so a compiler can warn when a new command has no button. The null at
// the end is for values outside the enum, and SetCommandEnabled passes over it.
QPushButton *TForm1::ButtonOf(vl::ThemeCommand button) const
{
    switch (button) {
    case vl::ThemeCommand::Analyse:
        return Analyse;
    case vl::ThemeCommand::BuildObjectOutline:
        return AddToTree;
    case vl::ThemeCommand::SortObjectOutline:
        return Button1;
    case vl::ThemeCommand::ExportOutline:
        return Exporttofile;
    case vl::ThemeCommand::AnnotateComments:
        return AddTexttoID;
    case vl::ThemeCommand::AddImageEntries:
        return AddProperties;
    }
    return nullptr;
}

void TForm1::SetCommandEnabled(vl::ThemeCommand button, bool enabled)
{
    if (QPushButton *control = ButtonOf(button))
        control->setEnabled(enabled);
}

// Blocks the calling command until the user has closed the box.
void TForm1::ShowMessage(const std::string &text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), vl::ReadableFileName(text), QMessageBox::Ok,
                    this);
    box.exec();
}

// The arguments and the show mode of the host interface are ignored: the desktop chooses the
// program from the file alone.
void TForm1::ShellLaunch(const std::string &file, const std::string &, const std::string &folder,
                         int)
{
    // Without this the user would see nothing happen.
    if (!opener_(file, folder))
        StatusBar1->SetPanelText(1, QStringLiteral("The desktop has no program to open %1")
                                        .arg(vl::ReadableFileName(file)));
}

// The outline is recognised by its address, not its content; a tree that neither view shows is
// ignored.
void TForm1::ExpandAll(const vl::OutlineTree &tree)
{
    if (&tree == &workspace_.ObjectOutline)
        TreeView1->ExpandAll();
    else if (&tree == &workspace_.PropertyOutline)
        ObjectProps->ExpandAll();
}

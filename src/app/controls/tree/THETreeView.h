#pragma once

#include "app/controls/tree/ViewRowHint.h"
#include "core/outline/OutlineTree.h"

#include <QTreeView>

#include <functional>

class CachedSizeDelegate;
class OutlineModel;

// The outline tree control: a tree view over a core outline tree, editable in place, with
// a one-off alphabetical sort, the drag auto-scroll near its edges and the events that
// the window binds (mouse down before the selection changes, key press before the tree
// handles the key, key release after).
class THETreeView : public QTreeView
{
    Q_OBJECT
    Q_PROPERTY(QString PrintOutTitle READ PrintOutTitle WRITE SetPrintOutTitle)
    Q_PROPERTY(TSortType SortType READ SortType WRITE SetSortType)
public:
    enum TSortType
    {
        stNone,
        stData,
        stText,
        stBoth
    };
    Q_ENUM(TSortType)

    // Height of the bands along the top and bottom edges that scroll while dragging.
    static constexpr int kScrollBand = 20;

    explicit THETreeView(vl::OutlineTree &tree, QWidget *parent = nullptr);

    vl::OutlineTree &Tree() const;
    OutlineModel &Model() const { return *model_; }

    QString PrintOutTitle() const { return printOutTitle_; }
    void SetPrintOutTitle(const QString &title) { printOutTitle_ = title; }
    TSortType SortType() const { return sortType_; }
    // Storing a new value sorts the tree once (stText, stBoth, or stData with a compare
    // handler); nothing keeps it sorted afterwards.
    void SetSortType(TSortType sortType);

    // The view lays out expanded nodes by recursion, one level per call: deeper nodes are
    // left collapsed by ExpandAll and by the "expand all below" key, so that no outline,
    // however deep, can exhaust the stack.
    static constexpr int kMaxExpandedLevels = 1000;

    // Expands every node down to kMaxExpandedLevels; while the tree is hidden from the view,
    // once it is shown again.
    void ExpandAll();
    // The node selected by the user's clicks or keys, or nullptr.
    vl::OutlineNode *SelectedNode() const;
    void SelectNode(vl::OutlineNode *node);

    // Decides whether a drag over the tree may drop; without one no drop is accepted.
    using DragOverHandler = std::function<bool(QDragMoveEvent &)>;
    void SetDragOverHandler(DragOverHandler handler);

    // Whether a right click opens the context menu; Shift+F10 and the Menu key always do.
    void SetMouseOpensMenu(bool opens) { mouseOpensMenu_ = opens; }

    // A command starts or ends; see OutlineModel.
    void BeginCommand();
    void EndCommand();

    // Between the two, opening and closing nodes only marks them: the rows are laid out once,
    // at the end, however many there are.
    void BeginViewRestore() { scheduleDelayedItemsLayout(); }
    void EndViewRestore() { executeDelayedItemsLayout(); }

    // Expands every collapsed parent of index, from the top down.
    void ExpandParentsOf(const QModelIndex &index);
    // Starts the view's next look-up of a row at index's (see ViewRowHint).
    void HintRow(const QModelIndex &index) const { rowHint_.Before(index); }

    // Each looks the row up where the hint puts it.
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Whether a node's text is being edited in place.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void MouseDown(Qt::MouseButton button);
    void KeyPressed();
    // Only for a key whose press the tree received: the release of a key that closed a box
    // elsewhere is none of the tree's business.
    void KeyReleased();
    // A mouse button or a key went down on the tree: the user did something new.
    void InputReceived();
    // "/" was typed on the tree: the author wants to find a node.
    void FindRequested();
    // The in-place editor has closed, its text taken or not.
    void EditingEnded();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void ExpandToSafeDepth();
    void OpenMenuFromKeyboard();
    void ScrollDragBands(int y);
    void PostScroll(QAbstractSlider::SliderAction action);

    OutlineModel *model_;
    CachedSizeDelegate *sizes_;
    ViewRowHint rowHint_;
    bool holdGeometries_ = false;
    QString printOutTitle_;
    TSortType sortType_ = stNone;
    DragOverHandler dragOverHandler_;
    bool expandWhenShown_ = false;
    QList<int> pressedKeys_;
    bool mouseOpensMenu_ = true;
};

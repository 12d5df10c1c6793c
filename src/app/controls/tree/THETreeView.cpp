#include "app/controls/tree/THETreeView.h"

#include "app/controls/tree/CachedSizeDelegate.h"
#include "app/controls/tree/OutlineModel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsMenuKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Menu ||
           (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier);
}

// "/" as typed, whatever the layout needs to type it; not a shortcut of its own.
bool IsFindKey(const QKeyEvent &event)
{
    return event.text() == u"/" &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

THETreeView::THETreeView(vl::OutlineTree &tree, QWidget *parent)
    : QTreeView(parent), model_(new OutlineModel(tree, this)),
      sizes_(new CachedSizeDelegate(*model_, this)),
      rowHint_(*this, [this](const QModelIndex &index) {
          const vl::OutlineNode *node = model_->NodeOf(index);
          return node != nullptr ? Tree().KnownPosition(node) : -1;
      })
{
    setModel(model_);
    setItemDelegate(sizes_);
    connect(this, &QAbstractItemView::iconSizeChanged, sizes_, &CachedSizeDelegate::Forget);
    setHeaderHidden(true);
    // Long annotated texts scroll sideways instead of being cut off.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setUniformRowHeights(true);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The drag scroll below is the only one.
    setAutoScroll(false);
}

vl::OutlineTree &THETreeView::Tree() const
{
    return model_->Tree();
}

void THETreeView::SetSortType(TSortType sortType)
{
    if (sortType == sortType_)
        return;
    sortType_ = sortType;
    const bool sorts = sortType == stText || sortType == stBoth ||
                       (sortType == stData && Tree().HasCompareHandler());
    if (sorts)
        Tree().SortAlphabetically();
}

void THETreeView::ExpandAll()
{
    if (model_->IsHidden())
        expandWhenShown_ = true;
    else
        ExpandToSafeDepth();
}

void THETreeView::ExpandToSafeDepth()
{
    // Marks the nodes with children and lays the rows out once, when next shown: expandAll
    // would recurse once per level, expandToDepth lays all rows out again after each node (a
    // million nodes took minutes), and both keep a persistent index for every leaf too.
    collapseAll();
    scheduleDelayedItemsLayout();
    std::vector<std::pair<QModelIndex, int>> parents{{QModelIndex(), -1}};
    while (!parents.empty()) {
        const auto [parent, level] = parents.back();
        parents.pop_back();
        const int rows = model_->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model_->index(row, 0, parent);
            if (level + 1 >= kMaxExpandedLevels || !model_->hasChildren(child))
                continue;
            expand(child);
            parents.emplace_back(child, level + 1);
        }
    }
}

vl::OutlineNode *THETreeView::SelectedNode() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : model_->NodeOf(selected.first());
}

void THETreeView::SelectNode(vl::OutlineNode *node)
{
    const QModelIndex index = model_->IndexOf(node);
    if (index.isValid())
        scrollTo(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void THETreeView::ExpandParentsOf(const QModelIndex &index)
{
    std::vector<QModelIndex> above;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        above.push_back(parent);
    // Each expand measures the widest rows again for the column's width. The first measure
    // sets the scroll ranges; the second shows the scroll bars those call for and sets the
    // ranges again in the room left; more change nothing.
    int expanded = 0;
    holdGeometries_ = true;
    for (auto parent = above.rbegin(); parent != above.rend(); ++parent) {
        if (isExpanded(*parent))
            continue;
        HintRow(*parent);
        expand(*parent);
        ++expanded;
    }
    holdGeometries_ = false;
    for (int measure = 0; measure < std::min(expanded, 2); ++measure)
        updateGeometries();
}

void THETreeView::updateGeometries()
{
    if (!holdGeometries_)
        QTreeView::updateGeometries();
}

QRect THETreeView::visualRect(const QModelIndex &index) const
{
    HintRow(index);
    return QTreeView::visualRect(index);
}

void THETreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    HintRow(index);
    QTreeView::scrollTo(index, hint);
}

QRegion THETreeView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Range by range, each looked up from its own first row.
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        HintRow(range.topLeft());
        region += QTreeView::visualRegionForSelection(
            QItemSelection(range.topLeft(), range.bottomRight()));
    }
    return region;
}

QModelIndex THETreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    HintRow(currentIndex());
    return QTreeView::moveCursor(action, modifiers);
}

void THETreeView::SetDragOverHandler(DragOverHandler handler)
{
    dragOverHandler_ = std::move(handler);
    setAcceptDrops(bool(dragOverHandler_));
    viewport()->setAcceptDrops(bool(dragOverHandler_));
}

void THETreeView::BeginCommand()
{
    model_->BeginCommand();
}

void THETreeView::EndCommand()
{
    model_->EndCommand();
    if (expandWhenShown_ && !model_->IsHidden())
        ExpandToSafeDepth();
    expandWhenShown_ = false;
}

void THETreeView::changeEvent(QEvent *event)
{
    // The rows' sizes follow the font and the style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        sizes_->Forget();
    QTreeView::changeEvent(event);
}

void THETreeView::mousePressEvent(QMouseEvent *event)
{
    emit InputReceived();
    emit MouseDown(event->button());
    // The right button leaves the selection as it was.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void THETreeView::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat()) {
        if (!pressedKeys_.contains(event->key()))
            pressedKeys_.append(event->key());
        emit InputReceived();
    }
    if (!event->text().isEmpty())
        emit KeyPressed();
    if (IsMenuKey(*event)) {
        OpenMenuFromKeyboard();
        event->accept();
        return;
    }
    if (IsFindKey(*event)) {
        // The release goes to the find field, which takes the focus.
        pressedKeys_.removeAll(event->key());
        event->accept();
        emit FindRequested();
        return;
    }
    if (event->key() == Qt::Key_Asterisk && currentIndex().isValid()) {
        // Expands everything below the current node, as the view would, to a bounded depth.
        int level = 0;
        for (QModelIndex above = currentIndex().parent(); above.isValid(); above = above.parent())
            ++level;
        if (level < kMaxExpandedLevels)
            expandRecursively(currentIndex(), kMaxExpandedLevels - 1 - level);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void THETreeView::keyReleaseEvent(QKeyEvent *event)
{
    QTreeView::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && pressedKeys_.removeAll(event->key()) > 0)
        emit KeyReleased();
}

// At the current node, as a right click there would.
void THETreeView::OpenMenuFromKeyboard()
{
    // The part of the node's row that is on screen: a wide column reaches far to the right.
    const QRect cell = visualRect(currentIndex()).intersected(viewport()->rect());
    const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(this, &menu);
}

bool THETreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && !mouseOpensMenu_ &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void THETreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (dragOverHandler_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void THETreeView::dragMoveEvent(QDragMoveEvent *event)
{
    const bool accepted = dragOverHandler_ && dragOverHandler_(*event);
    event->setAccepted(accepted);
    if (accepted)
        ScrollDragBands(qRound(event->position().y()));
}

void THETreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    emit EditingEnded();
}

void THETreeView::ScrollDragBands(int y)
{
    const int h = height();
    if (h - kScrollBand < y && y < h)
        PostScroll(QAbstractSlider::SliderSingleStepAdd);
    if (y < kScrollBand)
        PostScroll(QAbstractSlider::SliderSingleStepSub);
}

void THETreeView::PostScroll(QAbstractSlider::SliderAction action)
{
    // Queued, so that each drag event scrolls one line after it has returned.
    QScrollBar *bar = verticalScrollBar();
    QMetaObject::invokeMethod(
        bar, [bar, action] { bar->triggerAction(action); }, Qt::QueuedConnection);
}

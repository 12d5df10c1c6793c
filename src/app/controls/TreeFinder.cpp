#include "app/controls/TreeFinder.h"

#include "app/controls/FindBar.h"
#include "app/controls/OutlineModel.h"
#include "app/controls/THETreeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <utility>
#include <vector>

TreeFinder::TreeFinder(THETreeView &view, std::function<bool()> busy)
    : QObject(&view), view_(view), bar_(new FindBar(view)), busy_(std::move(busy))
{
    for (QTimer *slice : {&searchSlice_, &countSlice_}) {
        slice->setSingleShot(true);
        slice->setInterval(0);
    }
    connect(&searchSlice_, &QTimer::timeout, this, &TreeFinder::Search);
    connect(&countSlice_, &QTimer::timeout, this, &TreeFinder::Count);
    connect(bar_, &FindBar::TextEdited, this, &TreeFinder::TextEdited);
    connect(bar_, &FindBar::NextRequested, this, &TreeFinder::Next);
    connect(bar_, &FindBar::PreviousRequested, this, &TreeFinder::Previous);
    connect(bar_, &FindBar::Closed, this, [this] {
        searchSlice_.stop();
        search_.reset();
    });
    // Whatever takes nodes away takes the finder's pointers with it.
    const QAbstractItemModel *model = view.model();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeFinder::Forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TreeFinder::Forget);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TreeFinder::Forget);
    // A text edited in place may hold the text or no longer: the matches are counted again.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (state_ == State::Shown && !busy_())
            StartCount();
    });
}

bool TreeFinder::IsOpen() const
{
    return bar_->isVisible();
}

void TreeFinder::Open()
{
    const bool wasOpen = IsOpen();
    bar_->Open();
    if (!wasOpen && !text_.isEmpty() && state_ == State::Idle)
        Start(Goal::Stay);
}

void TreeFinder::Next()
{
    if (!IsOpen())
        bar_->Open();
    Start(Goal::Next);
}

void TreeFinder::Previous()
{
    if (!IsOpen())
        bar_->Open();
    Start(Goal::Previous);
}

void TreeFinder::Close()
{
    bar_->Close();
}

QString TreeFinder::Label() const
{
    return bar_->Label()->text();
}

bool TreeFinder::Working() const
{
    return search_.has_value() || count_.has_value();
}

void TreeFinder::Forget()
{
    searchSlice_.stop();
    countSlice_.stop();
    search_.reset();
    count_.reset();
    match_ = nullptr;
    index_ = 0;
    counted_ = 0;
    countDone_ = false;
    stepFrom_ = 0;
    state_ = State::Idle;
}

void TreeFinder::Resume()
{
    // Once the command's caller is done too: a reload puts the author's view back first.
    QTimer::singleShot(0, this, [this] {
        if (IsOpen() && state_ == State::Idle && !busy_())
            Start(Goal::Stay);
    });
}

void TreeFinder::TextEdited(const QString &text)
{
    text_ = text;
    needle_ = vl::FoldedNeedle(text);
    Start(Goal::Nearest);
}

vl::OutlineNode *TreeFinder::CurrentNode() const
{
    return view_.Model().NodeOf(view_.currentIndex());
}

void TreeFinder::Start(Goal goal)
{
    if (busy_())
        return;
    searchSlice_.stop();
    search_.reset();
    goal_ = goal;
    wrap_ = Wrap::None;
    tooDeep_ = false;
    if (text_.isEmpty()) {
        Forget();
        UpdateLabel();
        return;
    }
    if (!needle_.Matchable()) {
        ShowNotFound();
        return;
    }
    vl::OutlineNode *current = CurrentNode();
    if (goal == Goal::Stay) {
        // The author's place stays; the field says whether it is a match and of how many.
        match_ = current != nullptr && needle_.FoundIn(current->Text()) ? current : nullptr;
        state_ = State::Shown;
        StartCount();
        return;
    }
    const bool step = goal == Goal::Next || goal == Goal::Previous;
    stepFrom_ = step && match_ != nullptr && current == match_ && countDone_ ? index_ : 0;
    search_.emplace(view_.Tree(), needle_, current,
                    goal == Goal::Previous ? vl::OutlineSearch::Direction::Backward
                                           : vl::OutlineSearch::Direction::Forward,
                    !step);
    state_ = State::Searching;
    firstBurst_ = true;
    Search();
}

bool TreeFinder::TimeUp(const QElapsedTimer &clock, int budgetMs) const
{
    return clock.elapsed() >= budgetMs;
}

void TreeFinder::Search()
{
    if (!search_)
        return;
    if (busy_()) {
        search_.reset();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The first burst runs as the author types; the rest gives way to repaints.
    const int budget = firstBurst_ ? kFirstBurstMs : sliceMs_;
    firstBurst_ = false;
    switch (search_->Run([&] { return TimeUp(clock, budget); })) {
    case vl::OutlineSearch::Outcome::Found:
        Found(search_->Match(), search_->Wrapped());
        break;
    case vl::OutlineSearch::Outcome::Ended:
        ShowNotFound();
        break;
    case vl::OutlineSearch::Outcome::Paused:
        UpdateLabel();
        searchSlice_.start();
        break;
    }
}

void TreeFinder::Found(vl::OutlineNode *match, bool wrapped)
{
    search_.reset();
    if (wrapped)
        wrap_ = goal_ == Goal::Previous ? Wrap::ToBottom : Wrap::ToTop;
    match_ = match;
    state_ = State::Shown;
    Show(match);
    if (stepFrom_ > 0 && countDone_ && count_ == std::nullopt) {
        // The match beside the one the step started from.
        if (goal_ == Goal::Next)
            index_ = wrapped ? 1 : stepFrom_ + 1;
        else
            index_ = wrapped ? counted_ : stepFrom_ - 1;
        UpdateLabel();
    } else {
        StartCount();
    }
    stepFrom_ = 0;
}

void TreeFinder::ShowNotFound()
{
    searchSlice_.stop();
    countSlice_.stop();
    search_.reset();
    count_.reset();
    match_ = nullptr;
    index_ = 0;
    counted_ = 0;
    countDone_ = true;
    state_ = State::NotFound;
    UpdateLabel();
}

void TreeFinder::StartCount()
{
    count_.emplace(vl::OutlineSearch::Counting(view_.Tree(), needle_));
    index_ = 0;
    counted_ = 0;
    countDone_ = false;
    UpdateLabel();
    countSlice_.start();
}

void TreeFinder::Count()
{
    if (!count_)
        return;
    if (busy_()) {
        count_.reset();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (true) {
        switch (count_->Run([&] { return TimeUp(clock, sliceMs_); })) {
        case vl::OutlineSearch::Outcome::Found:
            ++counted_;
            if (count_->Match() == match_)
                index_ = counted_;
            if (!TimeUp(clock, sliceMs_))
                continue;
            [[fallthrough]];
        case vl::OutlineSearch::Outcome::Paused:
            UpdateLabel();
            countSlice_.start();
            return;
        case vl::OutlineSearch::Outcome::Ended:
            count_.reset();
            countDone_ = true;
            UpdateLabel();
            return;
        }
    }
}

void TreeFinder::Show(vl::OutlineNode *match)
{
    const OutlineModel &model = view_.Model();
    const QModelIndex index = model.IndexOf(match);
    // The view lays out expanded levels by recursion: nothing deeper is ever expanded.
    tooDeep_ = match->Level() >= THETreeView::kMaxExpandedLevels;
    if (!tooDeep_) {
        std::vector<vl::OutlineNode *> above;
        for (vl::OutlineNode *parent = match->Parent(); parent; parent = parent->Parent())
            above.push_back(parent);
        for (auto parent = above.rbegin(); parent != above.rend(); ++parent) {
            const QModelIndex parentIndex = model.IndexOf(*parent);
            if (!view_.isExpanded(parentIndex))
                view_.expand(parentIndex);
        }
    }
    view_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (tooDeep_)
        return;
    // Centring the row scrolls sideways too, to the middle of the widest row: the author's
    // sideways place stays unless it hides where the node's text starts.
    QScrollBar &sideways = *view_.horizontalScrollBar();
    const int across = sideways.value();
    view_.scrollTo(index, QAbstractItemView::PositionAtCenter);
    sideways.setValue(across);
    const int textStart = view_.visualRect(index).left();
    if (textStart < 0 || textStart >= view_.viewport()->width())
        sideways.setValue(across + textStart - view_.indentation());
    bar_->KeepClearOf(view_.visualRect(index));
}

void TreeFinder::UpdateLabel()
{
    QString label;
    switch (state_) {
    case State::Idle:
        break;
    case State::Searching:
        label = QStringLiteral("Searching…");
        break;
    case State::NotFound:
        label = QStringLiteral("Not found");
        break;
    case State::Shown:
        if (countDone_ && counted_ == 0) {
            label = QStringLiteral("Not found");
            break;
        }
        label = QStringLiteral("%1 of %2%3")
                    .arg(index_ > 0                         ? QString::number(index_)
                         : match_ != nullptr && !countDone_ ? QStringLiteral("?")
                                                            : QStringLiteral("0"))
                    .arg(counted_)
                    .arg(countDone_ ? QString() : QStringLiteral("…"));
        if (wrap_ == Wrap::ToTop)
            label += QStringLiteral(", wrapped to the top");
        else if (wrap_ == Wrap::ToBottom)
            label += QStringLiteral(", wrapped to the bottom");
        if (tooDeep_) {
            label += QStringLiteral(", deeper than %1 levels: not shown")
                         .arg(THETreeView::kMaxExpandedLevels);
        }
        break;
    }
    if (label == bar_->Label()->text())
        return;
    bar_->Label()->setText(label);
    emit LabelChanged(label);
}

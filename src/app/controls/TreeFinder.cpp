/*
 * Turns a typed text or a step request into a selected row and a label. Start picks the route:
 * complete matches answer at once through Answer, otherwise Search walks for a few milliseconds
 * and, failing that, leaves the goal pending while Count gathers matches in timer slices. Gather
 * then answers the waiting goal or ends the count. The state is shared through state_, pending_
 * and matches_. Forget has to run before nodes go away, because from_ and match_ are raw pointers
 * to them.
 */
#include "app/controls/TreeFinder.h"

#include "app/controls/FindBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

// The keeper gets a copy of busy before busy_ takes it over by move; this order holds because
// keeper_ is declared ahead of busy_.
TreeFinder::TreeFinder(THETreeView &view, std::function<bool()> busy)
    : QObject(&view), view_(view), bar_(new FindBar(view)), keeper_(new IndexKeeper(view, busy)),
      busy_(std::move(busy))
{
    gatherSlice_.setSingleShot(true);
    // A zero interval fires once the waiting events are handled, so keys and repaints come in
    // between two slices.
    gatherSlice_.setInterval(0);
    connect(&gatherSlice_, &QTimer::timeout, this, &TreeFinder::Count);
    connect(bar_, &FindBar::TextEdited, this, &TreeFinder::TextEdited);
    connect(bar_, &FindBar::NextRequested, this, &TreeFinder::Next);
    connect(bar_, &FindBar::PreviousRequested, this, &TreeFinder::Previous);
    connect(bar_, &FindBar::Closed, this, [this] {
        search_.reset();
        farWalk_.reset();
        pending_ = false;
    });
    // Whatever takes nodes away takes the finder's pointers with it.
    const QAbstractItemModel *model = view.model();
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeFinder::Forget);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TreeFinder::Forget);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TreeFinder::Forget);
    // Nodes added move the positions of those after them; a text edited in place may hold
    // the text or no longer: the matches are gathered and counted again.
    connect(model, &QAbstractItemModel::rowsInserted, this, &TreeFinder::MatchesStale);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TreeFinder::MatchesStale);
    connect(model, &QAbstractItemModel::dataChanged, this, &TreeFinder::MatchesStale);
}

bool TreeFinder::IsOpen() const
{
    return bar_->isVisible();
}

void TreeFinder::Open()
{
    const bool wasOpen = IsOpen();
    bar_->Open();
    // With a text but state Idle nothing is known of its matches, so they are gathered without
    // moving the selection.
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
    return search_.has_value() || (matches_.has_value() && !matches_->Done());
}

// Drops the results that depend on the tree's nodes but keeps text_ and needle_, from which Open
// and Resume can search again. The label keeps its words until the next UpdateLabel.
void TreeFinder::Forget()
{
    gatherSlice_.stop();
    search_.reset();
    farWalk_.reset();
    matches_.reset();
    pending_ = false;
    from_ = nullptr;
    match_ = nullptr;
    index_ = 0;
    counted_ = 0;
    countDone_ = false;
    state_ = State::Idle;
}

void TreeFinder::MatchesStale()
{
    gatherSlice_.stop();
    matches_.reset();
    farWalk_.reset();
    // While a command runs the matches are only dropped; gathering anew after each of its changes
    // would be wasted.
    if (busy_())
        return;
    // A waiting goal keeps its start node from_ and gets a fresh gathering; a match already shown
    // stays selected and is only counted again.
    if (pending_) {
        matches_.emplace(view_.Tree(), needle_);
        gatherSlice_.start();
    } else if (state_ == State::Shown) {
        StartCount();
    }
}

void TreeFinder::Resume()
{
    keeper_->Start();
    // Once the command's caller is done too: a reload puts the author's view back first.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires, not when it is set: another command or find may have begun
        // by then.
        if (IsOpen() && state_ == State::Idle && !busy_())
            Start(Goal::Stay);
    });
}

void TreeFinder::TextEdited(const QString &text)
{
    text_ = text;
    needle_ = vl::FoldedNeedle(text);
    gatherSlice_.stop();
    matches_.reset();
    pending_ = false;
    // farWalk_ is left in place for Start: nodes passed without finding "a" cannot hold "ab", so
    // that walk can go on instead of starting over.
    Start(Goal::Nearest);
}

vl::OutlineNode *TreeFinder::CurrentNode() const
{
    return view_.Model().NodeOf(view_.currentIndex());
}

// An empty text forgets everything, an unmatchable one is not found, and Stay only counts. The
// other goals step from the current node, by the complete matches if there are any, else by a
// walk. During a command nothing happens, so the goal is lost.
void TreeFinder::Start(Goal goal)
{
    if (busy_())
        return;
    search_.reset();
    // Only the next key's walk may go on with it.
    std::optional<vl::OutlineSearch> walked = std::move(farWalk_);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    farWalk_.reset();
    pending_ = false;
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
    // TextEdited and MatchesStale drop matches_, so complete ones fit the present needle and tree,
    // and a repeated F3 needs no walk.
    if (matches_ && matches_->Done()) {
        Answer(current);
        return;
    }
    // The text grew while the last walk was on its way: no node it passed holds the new one,
    // and a match close by is unlikely; the gathering finds the nearest as soon.
    const bool narrowed =
        goal == Goal::Nearest && walked && current == from_ && walked->Narrow(needle_);
    if (narrowed) {
        search_ = std::move(walked);
    } else {
        search_.emplace(view_.Tree(), needle_, current,
                        goal == Goal::Previous ? vl::OutlineSearch::Direction::Backward
                                               : vl::OutlineSearch::Direction::Forward,
                        goal == Goal::Nearest);
    }
    // Kept for two uses: Answer starts from it once the gathering is done, and the next key may
    // narrow the walk only if the current node is still this one.
    from_ = current;
    state_ = State::Searching;
    // With a budget of 0 TimeUp is true from its first test, so a narrowed walk gives way to the
    // gathering as early as it can.
    Search(narrowed ? 0 : kWalkMs);
}

bool TreeFinder::TimeUp(const QElapsedTimer &clock, int budgetMs) const
{
    return clock.elapsed() >= budgetMs;
}

void TreeFinder::Search(int walkMs)
{
    QElapsedTimer clock;
    clock.start();
    // A match close by is walked to; past it every match is gathered, once the keys typed
    // in one go have all been seen (each starts over, unless it only lengthens the text): a
    // first burst, then slices that give way to repaints.
    switch (search_->Run([&] { return TimeUp(clock, walkMs); })) {
    case vl::OutlineSearch::Outcome::Found:
        Found(search_->Match(), search_->Wrapped());
        return;
    case vl::OutlineSearch::Outcome::Ended:
        ShowNotFound();
        return;
    case vl::OutlineSearch::Outcome::Paused:
        break;
    }
    // Only a typed text can grow into a longer one; paused walks for Next and Previous are
    // dropped.
    if (goal_ == Goal::Nearest)
        farWalk_ = std::move(search_);
    search_.reset();
    pending_ = true;
    firstBurst_ = true;
    // An unfinished count for the same needle may be there already; the gathering goes on from it.
    if (!matches_)
        matches_.emplace(view_.Tree(), needle_);
    UpdateLabel();
    gatherSlice_.start();
}

void TreeFinder::Gather(const QElapsedTimer &clock, int budgetMs)
{
    if (!matches_->Run([&] { return TimeUp(clock, budgetMs); })) {
        // While a goal waits the label says only that the search goes on, so the number is updated
        // just for a count.
        if (!pending_)
            counted_ = matches_->Count();
        UpdateLabel();
        gatherSlice_.start();
        return;
    }
    if (pending_) {
        pending_ = false;
        // The step is taken from the node that was current when it was asked for, even if the
        // selection has moved since.
        Answer(from_);
    } else {
        EndCount();
    }
}

void TreeFinder::Found(vl::OutlineNode *match, bool wrapped)
{
    search_.reset();
    // Going backward past the top goes on at the bottom, hence ToBottom for Previous.
    if (wrapped)
        wrap_ = goal_ == Goal::Previous ? Wrap::ToBottom : Wrap::ToTop;
    match_ = match;
    state_ = State::Shown;
    Show(match);
    StartCount();
}

void TreeFinder::Answer(vl::OutlineNode *start)
{
    const vl::OutlineTree &tree = view_.Tree();
    // A start of -1 stands for no current node; a picked position below 0 means that there is no
    // match.
    const vl::OutlineMatches::Pick pick =
        matches_->Nearest(start != nullptr ? tree.KnownPosition(start) : -1,
                          goal_ == Goal::Previous ? vl::OutlineSearch::Direction::Backward
                                                  : vl::OutlineSearch::Direction::Forward,
                          goal_ == Goal::Nearest);
    if (pick.position < 0) {
        ShowNotFound();
        return;
    }
    if (pick.wrapped)
        wrap_ = goal_ == Goal::Previous ? Wrap::ToBottom : Wrap::ToTop;
    match_ = tree.NodeAt(pick.position);
    state_ = State::Shown;
    Show(match_);
    EndCount();
}

void TreeFinder::ShowNotFound()
{
    search_.reset();
    pending_ = false;
    // An unfinished gathering serves no goal any more and is stopped. A complete one is kept, so
    // that the next Enter is answered from it without a walk.
    if (matches_ && !matches_->Done()) {
        gatherSlice_.stop();
        matches_.reset();
    }
    match_ = nullptr;
    index_ = 0;
    counted_ = 0;
    countDone_ = true;
    state_ = State::NotFound;
    UpdateLabel();
}

void TreeFinder::StartCount()
{
    if (!matches_)
        matches_.emplace(view_.Tree(), needle_);
    if (matches_->Done()) {
        EndCount();
        return;
    }
    index_ = 0;
    // Matches gathered so far are shown at once, so the number does not fall back to 0 when a
    // gathering goes on.
    counted_ = matches_->Count();
    countDone_ = false;
    UpdateLabel();
    gatherSlice_.start();
}

void TreeFinder::Count()
{
    if (!matches_ || matches_->Done())
        return;
    // The tree must not be read during a command, so the gathering is given up, and the waiting
    // goal with it.
    if (busy_()) {
        matches_.reset();
        pending_ = false;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // With the default sliceMs_ of 8, a waiting goal gets max(8, 24) = 24 ms a slice, after a
    // first one of 40 ms; a plain count gets 8 ms.
    const int slice = pending_ ? std::max(sliceMs_, kWaitingSliceMs) : sliceMs_;
    Gather(clock, firstBurst_ && pending_ ? kFirstBurstMs : slice);
    firstBurst_ = false;
}

void TreeFinder::EndCount()
{
    // Needs complete matches: the place of match_ in the outline is turned into its rank among
    // them. -1 is passed when the current node is no match.
    const int position = match_ != nullptr ? view_.Tree().KnownPosition(match_) : -1;
    index_ = matches_->RankOf(position);
    counted_ = matches_->Count();
    countDone_ = true;
    UpdateLabel();
}

void TreeFinder::Show(vl::OutlineNode *match)
{
    const OutlineModel &model = view_.Model();
    const QModelIndex index = model.IndexOf(match);
    // The view lays out expanded levels by recursion: nothing deeper is ever expanded.
    tooDeep_ = match->Level() >= THETreeView::kMaxExpandedLevels;
    if (!tooDeep_)
        view_.ExpandParentsOf(index);
    // Done even for a node too deep to be shown, because CurrentNode reads the view's current
    // index and the next step has to start from this match.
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
    // The rectangle is relative to the viewport. With across 100, textStart 900, a viewport 600
    // wide and an indentation of 20, the bar moves to 100 + 900 - 20 = 980, which puts the text 20
    // pixels from the left edge.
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
        // Stay shows its state before the matches are known, so its count can end at zero.
        if (countDone_ && counted_ == 0) {
            label = QStringLiteral("Not found");
            break;
        }
        // A match of unknown rank reads "? of 37…" while counting and "5 of 37" afterwards; a
        // current node that does not match reads "0 of 37".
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
    // Slices often leave the label as it was; returning here keeps LabelChanged to real changes.
    if (label == bar_->Label()->text())
        return;
    bar_->Label()->setText(label);
    emit LabelChanged(label);
}

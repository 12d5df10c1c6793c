#pragma once

#include "core/outline/OutlineMatches.h"
#include "core/outline/OutlineSearch.h"

#include "app/controls/IndexKeeper.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class FindBar;
class THETreeView;

// Finds nodes of an outline tree by a piece of their text, through the tree's find field:
// typing selects the nearest node at or after the current one that holds the text, Enter and
// F3 the next, Shift+F3 the previous, round the ends of the outline; the field says which of
// how many it is. A match close by is walked to at once; otherwise, and to count, every match
// is gathered in one pass over the texts (OutlineMatches), in slices so that the window keeps
// repainting, and kept for the next steps until the tree or the text changes.
class TreeFinder : public QObject
{
    Q_OBJECT
public:
    // How long a key may walk to a match close by, how long the first slice of gathering
    // every match may hold the window, and how long each later slice is.
    static constexpr int kFirstBurstMs = 40;
    static constexpr int kWalkMs = 5;
    static constexpr int kSliceMs = 8;
    // The slices while the author waits for a match: longer, still well within a frame or
    // three.
    static constexpr int kWaitingSliceMs = 24;

    // busy: whether a command runs; the finder then leaves the tree alone.
    TreeFinder(THETreeView &view, std::function<bool()> busy);

    FindBar &Bar() const { return *bar_; }
    // Shorter slices (tests).
    void SetSliceMs(int ms) { sliceMs_ = ms; }
    bool IsOpen() const;
    // Ctrl+F, "/": opens the field with its last text selected.
    void Open();
    // Enter, F3 / Shift+Enter, Shift+F3. With the field closed, F3 opens it with its last
    // text and goes on from there.
    void Next();
    void Previous();
    // Escape.
    void Close();
    QString Label() const;
    // Whether the matches are still being looked for or counted.
    bool Working() const;
    // Whether the tree's position index is still being completed in idle time.
    bool Indexing() const { return keeper_->Working(); }

    // A command begins: every node may go, so none is held.
    void Forget();
    // A command has ended: an open field finds its text again from the current node, without
    // moving away from it.
    void Resume();

signals:
    // The label has changed (tests, the benchmark).
    void LabelChanged(const QString &label);

private:
    enum class Wrap
    {
        None,
        ToTop,
        ToBottom
    };
    enum class Goal
    {
        Nearest,  // typed: at or after the current node
        Next,     // after the current match
        Previous, // before it
        Stay      // after a command: the current node, if it matches
    };

    void TextEdited(const QString &text);
    void Start(Goal goal);
    // Walks for at most walkMs, then gathers every match.
    void Search(int walkMs);
    void Count();
    void Gather(const QElapsedTimer &clock, int budgetMs);
    void Found(vl::OutlineNode *match, bool wrapped);
    // Once every match is gathered: the one the goal asks for, from start.
    void Answer(vl::OutlineNode *start);
    void ShowNotFound();
    void StartCount();
    void EndCount();
    // The tree's texts or nodes have changed: the matches gathered are no longer right.
    void MatchesStale();
    void Show(vl::OutlineNode *match);
    void UpdateLabel();
    vl::OutlineNode *CurrentNode() const;
    bool TimeUp(const QElapsedTimer &clock, int budgetMs) const;

    THETreeView &view_;
    FindBar *bar_;
    IndexKeeper *keeper_;
    std::function<bool()> busy_;
    QString text_;
    vl::FoldedNeedle needle_;
    Goal goal_ = Goal::Nearest;
    std::optional<vl::OutlineSearch> search_;
    // A walk to the nearest match that paused far from its start, kept while the matches are
    // gathered: a key that extends the text goes on from where it paused.
    std::optional<vl::OutlineSearch> farWalk_;
    // Every match, gathered or being gathered, for needle_.
    std::optional<vl::OutlineMatches> matches_;
    QTimer gatherSlice_;
    // The goal waits for the matches, from this node.
    bool pending_ = false;
    bool firstBurst_ = false; // the next slice is the goal's first
    vl::OutlineNode *from_ = nullptr;
    vl::OutlineNode *match_ = nullptr;
    int index_ = 0;   // of match_ among the matches, from 1; 0 while unknown
    int counted_ = 0; // matches counted so far
    bool countDone_ = false;
    Wrap wrap_ = Wrap::None;
    bool tooDeep_ = false;
    int sliceMs_ = kSliceMs;
    enum class State
    {
        Idle,
        Searching,
        Shown,
        NotFound
    } state_ = State::Idle;
};

#pragma once

#include <cstddef>
#include <deque>
#include <new>
#include <type_traits>
#include <vector>

namespace vl {

// Where large allocations are counted against a limit (the analysis' memory budget). Take
// throws, taking nothing, when the bytes do not fit.
class MemoryAccount
{
public:
    virtual void Take(std::size_t bytes) = 0;
    virtual void Give(std::size_t bytes) = 0;

protected:
    ~MemoryAccount() = default;
};

// An allocator that charges an account for what it holds, so that the lists and indexes of
// an analysis stay inside the same budget as its outlines. Without an account it only
// allocates.
template <class T> class Budgeted
{
public:
    using value_type = T;
    // A container keeps the account of what it is given.
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    Budgeted() noexcept = default;
    explicit Budgeted(MemoryAccount *account) noexcept : account_(account) {}
    template <class U> Budgeted(const Budgeted<U> &other) noexcept : account_(other.Account()) {}

    T *allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (account_)
            account_->Take(bytes);
        try {
            return static_cast<T *>(::operator new(bytes));
        } catch (...) {
            if (account_)
                account_->Give(bytes);
            throw;
        }
    }
    // Not inlined: inlined, it makes GCC see a use after free in the vector's own code.
    [[gnu::noinline]] void deallocate(T *items, std::size_t count) noexcept
    {
        ::operator delete(items);
        if (account_)
            account_->Give(count * sizeof(T));
    }

    MemoryAccount *Account() const noexcept { return account_; }
    template <class U> bool operator==(const Budgeted<U> &other) const noexcept
    {
        return account_ == other.Account();
    }

private:
    MemoryAccount *account_ = nullptr;
};

template <class T> using BudgetedVector = std::vector<T, Budgeted<T>>;
template <class T> using BudgetedDeque = std::deque<T, Budgeted<T>>;

// A charge for a block that is not a container, given back when it goes.
class Reservation
{
public:
    Reservation() = default;
    Reservation(MemoryAccount *account, std::size_t bytes) : account_(account) { Resize(bytes); }
    Reservation(const Reservation &) = delete;
    Reservation &operator=(const Reservation &) = delete;
    ~Reservation() { Resize(0); }

    // Takes or gives back the difference; on failure the charge stays as it was.
    void Resize(std::size_t bytes)
    {
        if (account_ == nullptr)
            return;
        if (bytes > bytes_)
            account_->Take(bytes - bytes_);
        else
            account_->Give(bytes_ - bytes);
        bytes_ = bytes;
    }

private:
    MemoryAccount *account_ = nullptr;
    std::size_t bytes_ = 0;
};

} // namespace vl

// ChildList: the owned children of a move-tree node.
//
// Almost every node has exactly one child (the next move of its line), so
// the first child is kept inline and a node on a line costs no allocation
// beyond the node itself. Only a node with variations gets an array on the
// heap, which then holds every child and grows geometrically.
//
// It offers the part of std::vector that the tree uses; elements are only
// appended and removed at the back.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace orvanta {

template <class Node>
class ChildList {
public:
    using Owner = std::unique_ptr<Node>;

    ChildList() = default;
    // Owns its children, which never move to another list.
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const Owner& operator[](std::size_t i) const {
        assert(i < size_);
        return data()[i];
    }
    const Owner& back() const { return (*this)[size_ - 1]; }

    void push_back(Owner node) {
        if (size_ == capacity_) grow();
        data()[size_++] = std::move(node);
    }
    void pop_back() {
        assert(size_ > 0);
        data()[--size_].reset();
    }

private:
    Owner* data() { return spilled_ ? spilled_.get() : &inline_; }
    const Owner* data() const { return spilled_ ? spilled_.get() : &inline_; }

    void grow() {
        const std::uint32_t capacity = capacity_ == 1 ? 4 : 2 * capacity_;
        auto bigger = std::make_unique<Owner[]>(capacity);
        Owner* old = data();
        for (std::uint32_t i = 0; i < size_; ++i) bigger[i] = std::move(old[i]);
        spilled_ = std::move(bigger);
        capacity_ = capacity;
    }

    Owner inline_;                       // the only child until a second one comes
    std::unique_ptr<Owner[]> spilled_;   // every child once there are two or more
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

}  // namespace orvanta

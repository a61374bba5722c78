// nstd::AATree: an intrusive balanced (AA) search tree with parent pointers.
#pragma once

#include <cstdint>

namespace nstd {

// The tree never compares keys: the owner finds the place and passes parent and side, so
// one node type serves every key type. A tree is a pointer to its root; null when empty.
//
// Balance rule: a leaf has level 1; a left child is exactly one level below its parent; a
// right child is at its parent's level or one below; a right child's right child is always
// below its grandparent.
class AATree {
public:
    struct Node {
        Node* parent = nullptr;
        Node* left = nullptr;
        Node* right = nullptr;
        // 0 while the node is in no tree.
        int32_t level = 0;

        bool InTree() const noexcept { return level != 0; }
    };

    enum Side { kLeft = 0, kRight = 1 };

    static Node* First(Node* root) noexcept;
    static Node* Last(Node* root) noexcept;
    // In-order successor (predecessor), or null past the end.
    static Node* Next(Node* node) noexcept;
    static Node* Prev(Node* node) noexcept;

    // Links node as the side child of parent (or as the root when parent is null),
    // rebalances and stores the new root.
    static void Insert(Node*& root, Node* parent, int side, Node* node) noexcept;
    // Unlinks node, rebalances, stores and returns the new root (null when the tree became
    // empty); node's level becomes 0.
    static Node* Erase(Node*& root, Node* node) noexcept;

    // Descends from the root to the insert position: right where the node's key is less
    // than the new one (less(existing, node)), left otherwise, so an equal key goes before
    // the existing ones.
    template <class Less>
    static void InsertSorted(Node*& root, Node* node, Less less)
    {
        Node* parent = nullptr;
        int side = kLeft;
        for (Node* at = root; at != nullptr; at = side == kRight ? at->right : at->left) {
            parent = at;
            side = less(at, node) ? kRight : kLeft;
        }
        Insert(root, parent, side, node);
    }

    // The first node whose key is not less than the searched key; keyLess(node) tells
    // whether node's key is less. With equal keys this is the one linked most recently.
    template <class KeyLess>
    static Node* LowerBound(Node* root, KeyLess keyLess)
    {
        Node* found = nullptr;
        for (Node* at = root; at != nullptr;) {
            if (keyLess(at)) {
                at = at->right;
            } else {
                found = at;
                at = at->left;
            }
        }
        return found;
    }
};

} // namespace nstd

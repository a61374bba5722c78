// nstd::AATree: insertion, erasure and in-order walks of the intrusive AA tree.
#include "tesk/core/AATree.h"

namespace nstd {

namespace {

using Node = AATree::Node;

// While rebalancing, the root hangs under a pseudo-parent whose level no real node reaches,
// so every rotation has a parent to update.
constexpr int32_t kInsertPseudoLevel = 1000;
constexpr int32_t kErasePseudoLevel = 10000;

int32_t LevelOf(const Node* node)
{
    return node != nullptr ? node->level : 0;
}

void ReplaceChild(Node* parent, Node* from, Node* to)
{
    if (parent->left == from)
        parent->left = to;
    else
        parent->right = to;
}

// When the left child stands at the node's level, rotate right. Returns the subtree's top.
Node* Skew(Node* node)
{
    Node* left = node->left;
    if (left == nullptr || left->level != node->level)
        return node;
    Node* parent = node->parent;
    node->left = left->right;
    if (node->left != nullptr)
        node->left->parent = node;
    left->right = node;
    node->parent = left;
    left->parent = parent;
    ReplaceChild(parent, node, left);
    return left;
}

// When the right child and its right child stand at the node's level, rotate left and
// raise the new top by one level. Returns the subtree's top.
Node* Split(Node* node)
{
    Node* right = node->right;
    if (right == nullptr || right->right == nullptr || right->right->level != node->level)
        return node;
    Node* parent = node->parent;
    node->right = right->left;
    if (node->right != nullptr)
        node->right->parent = node;
    right->left = node;
    node->parent = right;
    right->parent = parent;
    ReplaceChild(parent, node, right);
    ++right->level;
    return right;
}

// Rebalancing after a removal below node.
Node* RestoreAfterErase(Node* node)
{
    int32_t shouldBe = (LevelOf(node->left) < LevelOf(node->right) ? LevelOf(node->left) : LevelOf(node->right)) + 1;
    if (shouldBe < node->level) {
        node->level = shouldBe;
        if (node->right != nullptr && node->right->level > shouldBe)
            node->right->level = shouldBe;
    }
    node = Skew(node);
    if (node->right != nullptr) {
        Node* right = Skew(node->right);
        if (right->right != nullptr)
            Skew(right->right);
    }
    node = Split(node);
    if (node->right != nullptr)
        Split(node->right);
    return node;
}

struct PseudoRoot {
    Node pseudo;
    Node*& root;

    PseudoRoot(Node*& treeRoot, int32_t level) : root(treeRoot)
    {
        pseudo.level = level;
        pseudo.left = root;
        // GCC 12 warns that this stores a local's address in a node that outlives it (a false
        // positive it gives for sentinels): the destructor takes it out again, and the root
        // at the pseudo node's left is the only node that points at it.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        if (root != nullptr)
            root->parent = &pseudo;
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    }
    ~PseudoRoot()
    {
        root = pseudo.left;
        if (root != nullptr)
            root->parent = nullptr;
    }
};

Node* Leftmost(Node* node)
{
    while (node->left != nullptr)
        node = node->left;
    return node;
}

Node* Rightmost(Node* node)
{
    while (node->right != nullptr)
        node = node->right;
    return node;
}

} // namespace

Node* AATree::First(Node* root) noexcept
{
    return root != nullptr ? Leftmost(root) : nullptr;
}

Node* AATree::Last(Node* root) noexcept
{
    return root != nullptr ? Rightmost(root) : nullptr;
}

Node* AATree::Next(Node* node) noexcept
{
    if (node->right != nullptr)
        return Leftmost(node->right);
    while (node->parent != nullptr && node->parent->right == node)
        node = node->parent;
    return node->parent;
}

Node* AATree::Prev(Node* node) noexcept
{
    if (node->left != nullptr)
        return Rightmost(node->left);
    while (node->parent != nullptr && node->parent->left == node)
        node = node->parent;
    return node->parent;
}

void AATree::Insert(Node*& root, Node* parent, int side, Node* node) noexcept
{
    node->left = nullptr;
    node->right = nullptr;
    node->level = 1;
    node->parent = parent;
    if (parent == nullptr) {
        root = node;
        return;
    }
    if (side == kRight)
        parent->right = node;
    else
        parent->left = node;

    PseudoRoot top(root, kInsertPseudoLevel);
    for (Node* at = parent; at != &top.pseudo;) {
        Node* skewed = Skew(at);
        if (skewed != at)
            at->level = LevelOf(at->left) + 1;
        at = Split(skewed)->parent;
    }
}

Node* AATree::Erase(Node*& root, Node* node) noexcept
{
    {
        PseudoRoot top(root, kErasePseudoLevel);
        Node* leaf = node->left != nullptr ? Rightmost(node->left) : (node->right != nullptr ? node->right : node);
        Node* leafParent = leaf->parent;
        ReplaceChild(leafParent, leaf, nullptr);

        Node* walkFrom = leafParent;
        if (leaf != node) {
            if (leafParent == node)
                walkFrom = leaf;
            leaf->parent = node->parent;
            leaf->left = node->left;
            leaf->right = node->right;
            leaf->level = node->level;
            if (leaf->left != nullptr)
                leaf->left->parent = leaf;
            if (leaf->right != nullptr)
                leaf->right->parent = leaf;
            ReplaceChild(leaf->parent, node, leaf);
        }
        for (Node* at = walkFrom; at != &top.pseudo;)
            at = RestoreAfterErase(at)->parent;
    }
    node->parent = node->left = node->right = nullptr;
    node->level = 0;
    return root;
}

} // namespace nstd

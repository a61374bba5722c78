// Tests of the intrusive AA tree: order, balance after every change, equal keys.
#include "tesk/core/AATree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using nstd::AATree;
using Node = AATree::Node;

// The tree is intrusive, so the links and level live in the Node base and an Entry must stay at
// one address while it is linked. serial tells apart entries whose keys are equal.
struct Entry : Node {
    int key = 0;
    int serial = 0;
};

// The downcast holds because these tests link only Entry objects; a null node stays null.
Entry* AsEntry(Node* node)
{
    return static_cast<Entry*>(node);
}

// The comparison is a strict less-than on key alone, so entries with equal keys are ties and
// InsertSorted settles their order.
void Insert(Node*& root, Entry* entry)
{
    AATree::InsertSorted(root, entry, [](Node* a, Node* b) { return AsEntry(a)->key < AsEntry(b)->key; });
}

// The predicate is true for nodes that lie before the wanted place, which gives the first entry
// whose key is not less than the argument, or null when there is none.
Entry* LowerBound(Node* root, int key)
{
    return AsEntry(AATree::LowerBound(root, [key](Node* n) { return AsEntry(n)->key < key; }));
}

// Checks parent links and the balance rule; returns the number of nodes.
int CheckSubtree(const Node* node, const Node* parent)
{
    if (node == nullptr)
        return 0;
    EXPECT_EQ(parent, node->parent);
    // A missing child counts as level 0, so a node without a left or right child must be at level
    // 1. A level 2 node needs a left child at 1 and a right child at 1 or 2.
    if (node->left != nullptr) {
        EXPECT_EQ(node->level - 1, node->left->level);
    } else {
        EXPECT_EQ(1, node->level);
    }
    if (node->right != nullptr) {
        EXPECT_TRUE(node->right->level == node->level || node->right->level == node->level - 1);
        // A right child may share its parent's level, but two such links in a row are not allowed.
        if (node->right->right != nullptr) {
            EXPECT_LT(node->right->right->level, node->level);
        }
    } else {
        EXPECT_EQ(1, node->level);
    }
    return 1 + CheckSubtree(node->left, node) + CheckSubtree(node->right, node);
}

std::vector<int> Keys(Node* root)
{
    std::vector<int> keys;
    for (Node* n = AATree::First(root); n != nullptr; n = AATree::Next(n))
        keys.push_back(AsEntry(n)->key);
    return keys;
}

TEST(AATree, RandomInsertsAndErasesKeepOrderAndBalance)
{
    std::mt19937 random(7);
    // Sized once and never grown, because the tree keeps pointers into it. With 600 entries over
    // 200 possible keys, duplicates are certain.
    std::vector<Entry> entries(600);
    std::multimap<int, Entry*> model;
    Node* root = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].key = static_cast<int>(random() % 200);
        Insert(root, &entries[i]);
        model.emplace(entries[i].key, &entries[i]);
        ASSERT_EQ(int(i + 1), CheckSubtree(root, nullptr)) << "after insert " << i;
    }

    std::vector<Entry*> order;
    for (auto& [key, entry] : model)
        order.push_back(entry);
    // Erasing in an order unrelated to insertion removes leaves, inner nodes and roots alike.
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i = 0; i < order.size(); ++i) {
        // Erase updates root through the reference and also returns it, and the two must agree.
        // The erased node's level drops to 0, which marks it as unlinked.
        Node* newRoot = AATree::Erase(root, order[i]);
        EXPECT_EQ(root, newRoot);
        EXPECT_EQ(0, order[i]->level);
        // Erasing from the model by key would drop every duplicate, so the one pair holding this
        // entry is looked up. The loop must stop there, as the iterator is no longer valid.
        auto range = model.equal_range(order[i]->key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == order[i]) {
                model.erase(it);
                break;
            }
        }
        ASSERT_EQ(int(model.size()), CheckSubtree(root, nullptr)) << "after erase " << i;
        std::vector<int> expected;
        for (auto& entry : model)
            expected.push_back(entry.first);
        // Only keys are compared, since the model and the tree order equal keys differently.
        ASSERT_EQ(expected, Keys(root));
    }
    EXPECT_EQ(nullptr, root);
}

TEST(AATree, WalksAndEraseResults)
{
    Node* root = nullptr;
    EXPECT_EQ(nullptr, AATree::First(root));
    Entry entries[7];
    for (int i = 0; i < 7; ++i) {
        entries[i].key = i;
        Insert(root, &entries[i]);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), Keys(root));
    EXPECT_EQ(nullptr, AATree::Next(&entries[6]));
    EXPECT_EQ(nullptr, AATree::Prev(&entries[0]));
    EXPECT_EQ(&entries[6], AATree::Last(root));
    EXPECT_EQ(&entries[4], AATree::Prev(&entries[5]));

    // Kept apart because Erase overwrites root.
    Node* oldRoot = root;
    Node* newRoot = AATree::Erase(root, oldRoot);
    ASSERT_NE(nullptr, newRoot);
    EXPECT_NE(oldRoot, newRoot);
    EXPECT_EQ(nullptr, newRoot->parent);
    EXPECT_EQ(6, CheckSubtree(root, nullptr));

    Node* single = nullptr;
    Entry only;
    // With a null parent the node becomes the root of the empty tree, at level 1.
    AATree::Insert(single, nullptr, AATree::kLeft, &only);
    EXPECT_EQ(&only, single);
    EXPECT_EQ(1, only.level);
    EXPECT_EQ(nullptr, AATree::Erase(single, &only));
    EXPECT_EQ(nullptr, single);
    EXPECT_FALSE(only.InTree());
}

TEST(AATree, EqualKeysGoBeforeExistingOnes)
{
    Node* root = nullptr;
    Entry entries[5];
    const int keys[] = {5, 3, 5, 8, 5};
    for (int i = 0; i < 5; ++i) {
        entries[i].key = keys[i];
        entries[i].serial = i;
        Insert(root, &entries[i]);
    }
    std::vector<int> serials;
    // Keys 5, 3, 5, 8, 5 get serials 0 to 4, so the walk from the lower bound meets the fives as
    // 4, 2, 0 and stops at 8.
    for (Node* n = LowerBound(root, 5); n != nullptr && AsEntry(n)->key == 5; n = AATree::Next(n))
        serials.push_back(AsEntry(n)->serial);
    EXPECT_EQ((std::vector<int>{4, 2, 0}), serials); // the most recent first
    EXPECT_EQ(&entries[3], LowerBound(root, 6));
    EXPECT_EQ(nullptr, LowerBound(root, 9));
}

} // namespace

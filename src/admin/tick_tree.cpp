/*
 * Keeps a tree in one flat list, with parents and children linked by index, and carries ticks
 * through it. Nodes are only appended, so an index stays valid and a parent stands before its
 * children. A click sets the subtree below the node, then the node, then the ancestors.
 */
#include "admin/tick_tree.h"

namespace tq::admin {

int TickTree::add(const QString &key, const QString &text, int parent, Picture picture) {
  Node n;
  n.key = key;
  n.text = text;
  n.parent = parent;
  n.picture = picture;
  nodes_.append(n);
  const int index = int(nodes_.size()) - 1;
  if (parent >= 0)
    nodes_[parent].children.append(index);
  return index;
}

int TickTree::find(const QString &key) const {
  for (int i = 0; i < nodes_.size(); ++i)
    if (nodes_.at(i).key == key)
      return i;
  return -1;
}

void TickTree::setSubtree(int i, Picture picture) {
  for (int child : nodes_.at(i).children) {
    nodes_[child].picture = picture;
    setSubtree(child, picture);
  }
}

// A partly ticked group becomes ticked, not unticked.
void TickTree::click(int i) {
  const Picture was = nodes_.at(i).picture;
  if (!isLeaf(i))
    setSubtree(i, was == Ticked ? Unticked : Ticked);
  nodes_[i].picture = was == Ticked ? Unticked : Ticked;
  updateAncestors(i);
}

// Goes from the nearest parent upwards, because each level is worked out from the pictures just
// set below it.
void TickTree::updateAncestors(int i) {
  for (int p = nodes_.at(i).parent; p >= 0; p = nodes_.at(p).parent) {
    bool allTicked = true;
    bool allUnticked = true;
    for (int child : nodes_.at(p).children) {
      const Picture c = nodes_.at(child).picture;
      allTicked = allTicked && c == Ticked;
      allUnticked = allUnticked && c == Unticked;
    }
    nodes_[p].picture = allTicked ? Ticked : allUnticked ? Unticked : Partly;
  }
}

} // namespace tq::admin

#pragma once

#include <QList>
#include <QString>

namespace tq::admin {

// A tree whose nodes carry one of three tick pictures, as the rights window
// and the new-account-set dialog show them. The pictures are the state;
// a window only draws them.
class TickTree {
public:
  enum Picture { Ticked = 1, Unticked = 2, Partly = 3 };

  struct Node {
    QString key;
    QString text;
    int parent = -1;
    QList<int> children;
    Picture picture = Ticked;
  };

  // Appends a node under `parent` (-1: a root) and returns its index.
  int add(const QString &key, const QString &text, int parent, Picture picture);

  int size() const { return int(nodes_.size()); }
  const Node &node(int i) const { return nodes_.at(i); }
  Picture picture(int i) const { return nodes_.at(i).picture; }
  bool isLeaf(int i) const { return nodes_.at(i).children.isEmpty(); }
  // Index of the node with this key; -1 when none.
  int find(const QString &key) const;

  // Sets a node's picture without touching the others.
  void setPicture(int i, Picture picture) { nodes_[i].picture = picture; }
  // A click on a node: a group with the tick unticks its whole subtree,
  // otherwise the subtree is ticked; the node flips; its ancestors follow.
  void click(int i);
  // Gives each ancestor of node i, up to the root, the tick when all its
  // children have it, the empty box when none has, the filled box otherwise.
  void updateAncestors(int i);

private:
  void setSubtree(int i, Picture picture);
  QList<Node> nodes_;
};

} // namespace tq::admin

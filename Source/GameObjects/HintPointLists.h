// The two list operations on hint points: keeping the most urgent ones, and merging a fresh
// search into the points a level keeps between searches.
#pragma once

#include "GameObjects/HintPoint.h"

using HintPointList = tesk::vector<HintPointPtr>;

// Keeps, in order, the points of the highest priority; the search for the highest starts at
// 0, so a list of negative priorities only becomes empty.
void FilterTopPriorityHintPoints(HintPointList& points);

// Drops every kept point no fresh point names, puts each fresh point in the place of the kept
// one of its name or else before the first kept point of a kind not above its own: the kept
// list stays ordered by kind, newer points ahead of older ones of the same kind.
void MergeHintPoints(const HintPointList& fresh, HintPointList& kept);

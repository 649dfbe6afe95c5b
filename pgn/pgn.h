// Umbrella header of the PGN subsystem.
//
// Design notes.
//
// PGNParser reads a byte stream one game at a time and reports what it sees
// through virtual hooks; it knows PGN but no chess. Its subclass PGNReader
// builds a Game from the hooks (moves played on the game's Position, the move
// tree, comments and NAGs), and the driver prints the reader's error list.
//
// Reading is the hot path of a whole run, so the parser reads bytes straight
// from the stream buffer, keeps its own few bytes of push-back, and reuses
// one token and one record per event kind: once the buffers have grown, a
// game is read without allocating. Hooks receive const references to those
// records and must copy what they keep.
//
// With worker threads, one shared parser only cuts the input into game
// texts (readGameText) and every worker parses its text with its own reader,
// its location set to where the text began in the input. The splitter must
// therefore end each text exactly where parseGame ends the game, and the end
// of input must not move the location, so that a worker's locations, error
// locations included, match those of a direct parse of the whole input.
//
// The reader keeps the game's board in step with the tree's current node
// while it reads: a move is played as it is added, a "(" takes back the
// move the variation replaces, and a ")" walks back and plays it again.
// Building the tree allocates one node per move and nothing else on a line
// (a node keeps its first child inline).
//
// The writer turns a game into a list of tokens (moves, numbers, NAGs,
// comment words, parentheses), each knowing whether a blank goes before it,
// and only then fills lines, so comments wrap like moves.
//
// Nothing here recurses on the nesting of the input: variations, comments and
// skipped groups are tracked with counters, the reader and the writer keep
// their open variations on explicit stacks, and move trees are freed
// iteratively.
#pragma once

#include "pgn/annotation.h"
#include "pgn/child_list.h"
#include "pgn/events.h"
#include "pgn/game.h"
#include "pgn/game_tree.h"
#include "pgn/header.h"
#include "pgn/location.h"
#include "pgn/parser.h"
#include "pgn/reader.h"
#include "pgn/token.h"
#include "pgn/writer.h"

// The registration functions of the filter families, one per family file.
// registerFilterHandlers (filters/filters.h) calls each of them once.
#pragma once

namespace orvanta::zol {

void registerGroupingHandlers();  // grouping.cpp: literals, parentheses, braces
void registerLeafHandlers();      // leaves.cpp: keyword leaves, elo, dark, light, assert
void registerUnaryHandlers();     // unary.cpp: the filters of one operand
void registerDesignatorHandlers();  // designators.cpp: piece designators, square
void registerVariableHandlers();  // variables.cpp: references, persistent, isbound, unbind
void registerFunctionHandlers();  // functions.cpp: function definitions
void registerDictionaryHandlers();  // dictionaries.cpp: dictionary, key, string
void registerTagHandlers();       // tags.cpp: tags, header values, input comments, result
void registerMessageHandlers();   // messages.cpp: comment, message, str
void registerStringHandlers();    // strings.cpp: ~~, captured groups, replace, indexof, [
void registerControlHandlers();     // control.cpp: if, loop, while
void registerFindEchoHandlers();    // find_echo.cpp: find, echo
void registerTransformHandlers();  // transforms.cpp: flip, shift, ..., currenttransform
void registerArithmeticHandlers();  // arithmetic.cpp: max, min
void registerSortHandlers();        // sort.cpp: sort, consecutivemoves
void registerPositionHandlers();    // positions.cpp: ancestor, descendant, lca, child
void registerMoveHandlers();      // move.cpp: move, imagine
void registerPieceHandlers();     // pieces.cpp: piece
void registerGeometryHandlers();  // geometry.cpp: pin, ray, directions, makesquare, position, ...
void registerFenHandlers();       // fen.cpp: fen
void registerHeaderHandlers();      // header.cpp: zol, zolbegin, zolend
void registerYorvHandlers();        // yorv.cpp: yorv
void registerFileHandlers();        // files.cpp: readfile, writefile, commandpipe

}  // namespace orvanta::zol

// Umbrella header of the chess core.
#pragma once

#include "chess/attacks.h"
#include "chess/fen.h"
#include "chess/move.h"
#include "chess/names.h"
#include "chess/position.h"
#include "chess/types.h"
#include "chess/zobrist.h"

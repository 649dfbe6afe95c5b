// Umbrella header of the chess core.
#pragma once

#include "chess/ascii.h"
#include "chess/attacks.h"
#include "chess/castling.h"
#include "chess/echo_text.h"
#include "chess/fen.h"
#include "chess/legality.h"
#include "chess/move.h"
#include "chess/move_text.h"
#include "chess/names.h"
#include "chess/position.h"
#include "chess/san.h"
#include "chess/transform.h"
#include "chess/types.h"
#include "chess/zobrist.h"

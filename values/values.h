// Umbrella header of the query values: strings, regular expressions, sort
// keys, values and dictionaries, the query source text, and the records that
// carry values between parser, evaluator and driver.
#pragma once

#include "values/comment_record.h"
#include "values/dictionary.h"
#include "values/eval_context.h"
#include "values/format.h"
#include "values/line_match.h"
#include "values/line_position_record.h"
#include "values/match_record.h"
#include "values/parsed_query.h"
#include "values/position_entry.h"
#include "values/query_source.h"
#include "values/regex.h"
#include "values/runtime_message.h"
#include "values/sort_candidate.h"
#include "values/sort_key.h"
#include "values/tag_edit.h"
#include "values/table_rows.h"
#include "values/value.h"
#include "values/value_type.h"
#include "values/variable_environment.h"
#include "values/zol_string.h"

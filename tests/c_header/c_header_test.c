/* The public header is C: a host written in C compiles against it and fills a record with it. */
#include "quendra_api/plugin_api.h"

#include <stddef.h>
#include <string.h>

#if defined(__i386__) || (defined(_WIN32) && !defined(_WIN64))
/* The product's layout: a packed 102-byte record, 40-byte items, 16-byte variants. */
_Static_assert(sizeof(QuendraCallRec) == 102, "call record");
_Static_assert(sizeof(QuendraParamsItem) == 40, "list item");
_Static_assert(sizeof(QuendraVariant) == 16, "variant");
#endif

static int32_t QUENDRA_CALL no_call(QuendraCallRec* rec) {
  return rec ? QUENDRA_INVALID : QUENDRA_FAILED;
}

int main(void) {
  QuendraCallRec rec;
  QuendraCallFn call = no_call;
  memset(&rec, 0, sizeof rec);
  rec.RecSize = (int32_t)sizeof rec;
  rec.Handle = 1;
  rec.ModuleTypes = 1u << QUENDRA_MTT_DATA_PARSER;
  rec.DataType = QUENDRA_DT_TEXT;
  if (call(&rec) != QUENDRA_INVALID) return 1;
  if (QUENDRA_INTF_VERSION != 4 || QUENDRA_LIST_MAGIC != 0x0FDE2E4Bu) return 2;
  if (strcmp(QUENDRA_NEW_ROW, "$NEW_ROW$") != 0) return 3;
  if (QUENDRA_DIALOG_NO_INSTANCE != 2 || QUENDRA_DIALOG_NO_HANDLER != 3 || QUENDRA_DIALOG_NOT_SHOWN != 4) return 4;
  return 0;
}

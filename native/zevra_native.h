/* The native notification module's C interface.
 *
 * Strings passed in are NUL-terminated UTF-8, borrowed for the call only. The
 * one string handed out, the pending list, is the caller's and is released
 * with zevra_native_free. Every function but zevra_notify_setup may block its
 * thread (see the limits below); none raises a failure, every outcome is a
 * code or a text. */
#ifndef ZEVRA_NATIVE_H
#define ZEVRA_NATIVE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the module; called once on the main thread before any add. The
 * scheduled requests are kept in memory only. */
void zevra_notify_setup(void);

/* Starts the module like zevra_notify_setup, keeping the scheduled requests
 * in a file of the app's data folder `data_dir` so they outlive the app: the
 * requests kept by an earlier run are taken up, those that came due while the
 * app was closed (up to a few hours ago) are delivered at once. NULL or ""
 * keeps them in memory only. Every notification shows `app_icon`, an icon
 * theme name or an absolute file path (NULL or "": none). Called instead of
 * zevra_notify_setup, once, before any other call. */
void zevra_notify_setup_in(const char* data_dir, const char* app_icon);

/* -1 no notification center, 0 not determined (or no answer within 5 s),
 * 1 denied, 2 authorized. */
int32_t zevra_notify_status(void);

/* Asks for the right to notify (up to 120 s), then returns a fresh status. */
int32_t zevra_notify_request(void);

/* Schedules the notification for `when` (Unix seconds), or delivers it at once
 * when `when` is 0 or less, NaN, or less than a second ahead. 0 accepted,
 * -1 no notification center, -2 no answer within 5 s, else the refusal's code
 * (1 when that code is 0). An empty body or url is left out. */
int32_t zevra_notify_add(const char* id, const char* title, const char* body, const char* url,
                         double when);

/* The ids of the scheduled, not yet delivered requests as a compact JSON array
 * ("[]" when none), whether or not a server answers; free with
 * zevra_native_free. */
char* zevra_notify_pending(void);

/* Withdraws the scheduled requests named by a JSON array of ids; anything
 * else (not JSON, not all strings, empty) is ignored. */
void zevra_notify_cancel(const char* ids_json);

/* Releases a string from zevra_notify_pending; NULL does nothing. */
void zevra_native_free(char* text);

#ifdef __cplusplus
}
#endif

#endif /* ZEVRA_NATIVE_H */

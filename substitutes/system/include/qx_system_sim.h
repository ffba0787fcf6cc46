/*
 * Control surface of the substitute system library, for tests and host tools.
 *
 * Power-on state (sim_sys_reset): SYSTEM_INFO_T all zero except the sharpness
 * byte (offset 1303) at 128, GetSysInfo returns the record, IR-cut value 0,
 * PMC reading 45.5, nothing logged, shell commands run.
 *
 * Log lines are recorded with their kind and module number and echoed to
 * standard error unless echo is switched off.
 */
#ifndef QX_SYSTEM_SIM_H
#define QX_SYSTEM_SIM_H

#include "qx_system.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    SIM_LOG_SYSLOG,
    SIM_LOG_SYSERROR,
    SIM_LOG_SYSINFO,
    SIM_LOG_TRACE,
    SIM_LOG_COMMAND /* a QX_Command_System command line */
} SIM_LOG_KIND_E;

void sim_sys_reset(void);

/* Byte access to SYSTEM_INFO_T, atomic per byte (the library reads the
 * record from other threads at any time). */
void sim_sys_set_byte(int offset, unsigned char value);
unsigned char sim_sys_get_byte(int offset);
/* Make GetSysInfo return NULL (1) or the record (0). */
void sim_sys_set_null(int null_record);

void sim_sys_set_ircut(int value);
void sim_sys_set_pmc(double value);
/* 0: record commands without running them; 1 (default): run them with /bin/sh. */
void sim_sys_set_run_commands(int run);
void sim_sys_set_echo(int echo);

/* Recorded lines since the last clear (at most 4096 kept). */
int sim_sys_log_count(void);
SIM_LOG_KIND_E sim_sys_log_kind(int index);
int sim_sys_log_module(int index);
/* Copies the formatted text of line `index` into out (always terminated). */
void sim_sys_log_text(int index, char *out, int size);
void sim_sys_log_clear(void);

#ifdef __cplusplus
}
#endif

#endif /* QX_SYSTEM_SIM_H */

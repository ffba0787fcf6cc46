/*
 * Exact instruction counts of a guest program under qemu-arm: a TCG plugin
 * (QEMU's plugin interface, version 1, as in QEMU 7.2) that counts
 *
 *   own: every executed guest instruction inside one address range, the
 *        executable segment of the library measured;
 *   all: every executed guest instruction of the process.
 *
 * The guest program steers it with a marker system call that no kernel
 * implements (qemu-arm sees it, reports it to the plugin and answers ENOSYS):
 *
 *   syscall(MARK, RANGE, start, end)         own counts [start, end) from now on
 *   syscall(MARK, BEGIN)                     a measurement starts
 *   syscall(MARK, END, id, operations, tag)  it ends: one line
 *                                            "id operations tag own all"
 *
 * Counters are added inline by the translated code, so a run costs little
 * more than the plain emulation. Which instructions are the range's is
 * decided when a block is translated; the blocks translated before the guest
 * named its range (the dynamic loader, the start-up code, the library's own
 * initialisation) check the range each time they run instead. Both are plain 64-bit words shared by every
 * guest thread: "own" is exact while one thread at a time runs the library
 * (as in every measurement the bench driver makes), "all" only while the
 * process has one thread running.
 *
 *   qemu-arm -plugin libinsn_count.so,out=FILE PROGRAM
 *
 * The declarations below are the part of QEMU's public plugin interface
 * (include/qemu/qemu-plugin.h) that this plugin uses; Debian ships qemu-user
 * with plugin support but without that header.
 */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PLUGIN_EXPORT __attribute__((visibility("default")))

typedef uint64_t qemu_plugin_id_t;
typedef struct qemu_info_t qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;

enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb *tb);
typedef void (*qemu_plugin_vcpu_syscall_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index, int64_t num,
                                              uint64_t a1, uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5,
                                              uint64_t a6, uint64_t a7, uint64_t a8);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void *userdata);
typedef void (*qemu_plugin_vcpu_udata_cb_t)(unsigned int vcpu_index, void *userdata);
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_syscall_cb_t cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          enum qemu_plugin_cb_flags flags, void *userdata);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb *tb, enum qemu_plugin_op op, void *ptr,
                                              uint64_t imm);
void qemu_plugin_register_vcpu_insn_exec_inline(struct qemu_plugin_insn *insn, enum qemu_plugin_op op,
                                                void *ptr, uint64_t imm);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb *tb);
struct qemu_plugin_insn *qemu_plugin_tb_get_insn(const struct qemu_plugin_tb *tb, size_t idx);
uint64_t qemu_plugin_insn_vaddr(const struct qemu_plugin_insn *insn);
void qemu_plugin_outs(const char *string);

PLUGIN_EXPORT int qemu_plugin_version = 1;

/* The marker call, shared with bench/qemu/mark.h. */
enum { kMarkSyscall = 3999, kMarkRange = 1, kMarkBegin = 2, kMarkEnd = 3 };

static uint64_t g_own, g_all;
static uint64_t g_own_begin, g_all_begin;
static uint64_t g_start, g_end; /* the range; empty until the guest names it */
static bool g_failed;
static FILE *g_out;

/* A block translated before the range was known: where it starts and how
 * many instructions it has (a block's instructions follow each other, and no
 * block runs across the edge of a loaded segment). */
struct early_block {
    uint64_t vaddr;
    uint64_t insns;
    struct early_block *next;
};
static struct early_block *g_early;

static void fail(const char *why)
{
    if (!g_failed) {
        qemu_plugin_outs(why);
        if (g_out)
            fputs(why, g_out);
    }
    g_failed = true;
}

static void early_block_ran(unsigned int vcpu, void *userdata)
{
    (void)vcpu;
    const struct early_block *b = userdata;
    if (b->vaddr >= g_start && b->vaddr < g_end)
        g_own += b->insns;
}

static void count_early_block(struct qemu_plugin_tb *tb, size_t n)
{
    struct early_block *b = malloc(sizeof *b);
    if (!b) {
        fail("insn_count: out of memory\n");
        return;
    }
    *b = (struct early_block){qemu_plugin_tb_vaddr(tb), n, g_early};
    g_early = b;
    qemu_plugin_register_vcpu_tb_exec_cb(tb, early_block_ran, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    const size_t n = qemu_plugin_tb_n_insns(tb);
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &g_all, n);
    if (g_end == 0) {
        count_early_block(tb, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        struct qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
        const uint64_t pc = qemu_plugin_insn_vaddr(insn);
        if (pc >= g_start && pc < g_end)
            qemu_plugin_register_vcpu_insn_exec_inline(insn, QEMU_PLUGIN_INLINE_ADD_U64, &g_own, 1);
    }
}

static void set_range(uint64_t start, uint64_t end)
{
    if (g_end != 0 || start >= end) {
        fail("insn_count: the range is named twice or empty\n");
        return;
    }
    g_start = start;
    g_end = end;
}

static void syscall_made(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
                         uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8)
{
    (void)id, (void)vcpu, (void)a6, (void)a7, (void)a8;
    if (num != kMarkSyscall)
        return;
    /* Arguments are the guest's 32-bit registers. */
    switch ((uint32_t)a1) {
    case kMarkRange:
        set_range((uint32_t)a2, (uint32_t)a3);
        break;
    case kMarkBegin:
        g_own_begin = g_own;
        g_all_begin = g_all;
        break;
    case kMarkEnd:
        if (g_end == 0)
            fail("insn_count: a measurement ended before the range was named\n");
        fprintf(g_out, "%" PRIu32 " %" PRIu32 " %" PRIu32 " %" PRIu64 " %" PRIu64 "\n", (uint32_t)a2,
                (uint32_t)a3, (uint32_t)a4, g_own - g_own_begin, g_all - g_all_begin);
        (void)a5;
        break;
    default:
        fail("insn_count: unknown marker\n");
    }
}

static void finished(qemu_plugin_id_t id, void *userdata)
{
    (void)id, (void)userdata;
    if (g_failed)
        fprintf(g_out, "failed\n");
    fclose(g_out);
    while (g_early) {
        struct early_block *next = g_early->next;
        free(g_early);
        g_early = next;
    }
}

PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info, int argc, char **argv)
{
    (void)info;
    const char *out = NULL;
    for (int i = 0; i < argc; ++i)
        if (strncmp(argv[i], "out=", 4) == 0)
            out = argv[i] + 4;
    if (!out) {
        qemu_plugin_outs("insn_count: no out=FILE argument\n");
        return -1;
    }
    g_out = fopen(out, "w");
    if (!g_out) {
        qemu_plugin_outs("insn_count: cannot write the out= file\n");
        return -1;
    }
    setvbuf(g_out, NULL, _IOLBF, 0);
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_vcpu_syscall_cb(id, syscall_made);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}

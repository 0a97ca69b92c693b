#pragma once
// ZV_FOR_EACH(m, ctx, a, b, c) expands to m(ctx, a) m(ctx, b) m(ctx, c); up to 256 items.
#define ZV_PARENS ()
#define ZV_EXPAND(...) ZV_EXPAND4(ZV_EXPAND4(ZV_EXPAND4(ZV_EXPAND4(__VA_ARGS__))))
#define ZV_EXPAND4(...) ZV_EXPAND3(ZV_EXPAND3(ZV_EXPAND3(ZV_EXPAND3(__VA_ARGS__))))
#define ZV_EXPAND3(...) ZV_EXPAND2(ZV_EXPAND2(ZV_EXPAND2(ZV_EXPAND2(__VA_ARGS__))))
#define ZV_EXPAND2(...) ZV_EXPAND1(ZV_EXPAND1(ZV_EXPAND1(ZV_EXPAND1(__VA_ARGS__))))
#define ZV_EXPAND1(...) __VA_ARGS__
#define ZV_FOR_EACH(m, ctx, ...) __VA_OPT__(ZV_EXPAND(ZV_FOR_EACH_STEP(m, ctx, __VA_ARGS__)))
#define ZV_FOR_EACH_STEP(m, ctx, a, ...) \
    m(ctx, a) __VA_OPT__(ZV_FOR_EACH_AGAIN ZV_PARENS(m, ctx, __VA_ARGS__))
#define ZV_FOR_EACH_AGAIN() ZV_FOR_EACH_STEP

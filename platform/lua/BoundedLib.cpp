/*
 * Replaces looping functions of Lua's string and table libraries with versions that either count
 * their steps, raising the watchdog's error once the call has expired, or cap the size of their
 * result. InstallBoundedLibrary writes them over the fields of the global tables, so those
 * libraries must be open first. The pattern functions share one backtracking matcher: Prepare sets
 * up a MatchState for a text and a pattern, Reset clears it before each start position, Match
 * recurses through the pattern, and PushCaptures turns the outcome into Lua values. The table
 * functions respect metamethods and count copied elements with a Budget.
 */
#include "lua/BoundedLib.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "lua/Core.h"

// Everything here may raise Lua errors (a longjmp): the functions hold plain data only.
namespace lua::detail {

namespace {

// Checks the watchdog every 4096 steps.
struct Budget {
    lua_State* L;
    EnvCore* core;
    uint32_t steps = 0;
    explicit Budget(lua_State* s) : L(s), core(EnvCore::From(s)) {}
    void Step() {
        // The mask keeps the low twelve bits, which are zero at 4096, 8192 and so on. The counter
        // may wrap at 2^32, as that is itself a multiple of 4096.
        if ((++steps & 0xFFF) == 0 && CallExpired(core)) RaiseWatchdogError(L);
    }
};

// ---------------------------------------------------------------- patterns

constexpr int kMaxCaptures = 32;
// Both markers are negative, so they cannot be mistaken for the length of a finished capture,
// which is zero or more.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// Match recurses on the C stack, so nesting is capped: 200 nested calls pass and the next one
// raises "pattern too complex".
constexpr int kMaxMatchDepth = 200;
constexpr char kEsc = '%';

// Plain data without a destructor, because luaL_error may jump out from any depth of Match, and
// gmatch keeps one of these inside a userdata. Capture entries from `level` upwards hold nothing
// valid.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* pEnd;
    lua_State* L;
    EnvCore* core;
    uint32_t steps;
    int depth;  // recursion left
    int level;  // captures in use
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];
};

// Plain char may be signed, while the <cctype> functions need 0 to 255: the byte 0xE9 would
// otherwise arrive as -23 instead of 233.
inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

// Reset leaves `steps` alone, so the work of all start positions of one call adds up towards the
// next watchdog check.
void Step(MatchState* ms) {
    if ((++ms->steps & 0xFFF) == 0 && CallExpired(ms->core)) RaiseWatchdogError(ms->L);
}

// Leaves `level` and `depth` unset: Reset must run before the first Match. The state only points
// into s and p, so both strings must stay alive on the Lua stack or in upvalues while it is used.
void Prepare(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
    ms->L = L;
    ms->core = EnvCore::From(L);
    ms->steps = 0;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->pEnd = p + lp;
}

void Reset(MatchState* ms) {
    ms->level = 0;
    ms->depth = kMaxMatchDepth;
}

// Turns the digit of a back reference into a capture index: '1' gives 0. %0, a capture not yet
// opened and one still open, as in "(a%1)", all raise an error.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

// Searches from the newest capture down, so a ')' closes the innermost open one: in "((a)b)" the
// first ')' closes capture 1 and the second closes capture 0.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// The end of the single-character class at p.
const char* ClassEnd(MatchState* ms, const char* p) {
    // Reading *p at the pattern's end is allowed, since Lua ends its strings with a '\0' that is
    // not counted in their length.
    switch (*p++) {
        case kEsc:
            if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[':
            if (*p == '^') p++;
            do {  // the first character of the set may be ']'
                if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
                // An escaped character is skipped as a pair, so the ']' in "[%]]" does not end the
                // set.
                if (*(p++) == kEsc && p < ms->pEnd) p++;
            } while (*p != ']');
            return p + 1;
        default:
            return p;
    }
}

// The lower-case letter picks the test and an upper-case one negates it: %d takes digits, %D
// everything else. Other characters stand for themselves, which is how "%." matches a dot.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
        case 'a':
            res = std::isalpha(c);
            break;
        case 'c':
            res = std::iscntrl(c);
            break;
        case 'd':
            res = std::isdigit(c);
            break;
        case 'g':
            res = std::isgraph(c);
            break;
        case 'l':
            res = std::islower(c);
            break;
        case 'p':
            res = std::ispunct(c);
            break;
        case 's':
            res = std::isspace(c);
            break;
        case 'u':
            res = std::isupper(c);
            break;
        case 'w':
            res = std::isalnum(c);
            break;
        case 'x':
            res = std::isxdigit(c);
            break;
        default:
            return cl == c;
    }
    // The default case has returned already, so the negation applies just to the class letters
    // listed above.
    return std::isupper(cl) ? !res : res;
}

// p at '[', ec at the closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    // Stops at the first item that holds c. `sig` is the answer for a hit and its negation the
    // answer for a miss, so "[^...]" needs no second loop.
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, U(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (U(*(p - 2)) <= c && c <= U(*p)) return sig;
        } else if (U(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

// Tests one character of text against the item from p to ep, the end that ClassEnd gave. At the
// end of the text nothing matches, which also stops the loops of MaxExpand and MinExpand.
bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    if (s >= ms->srcEnd) return false;
    const int c = U(*s);
    switch (*p) {
        case '.':
            return true;
        case kEsc:
            return MatchClass(c, U(*(p + 1)));
        case '[':
            return MatchBracketClass(c, p, ep - 1);
        default:
            return U(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// p points at the two delimiters. For "%b()" on "(a(b)c)d" `open` goes 1, 2, 1, 0 and the result
// points just after the seventh character.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p >= ms->pEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const char b = *p, e = *(p + 1);
    int open = 1;
    while (++s < ms->srcEnd) {
        // The closing delimiter is tested first, so when both are the same, as in "%b''", the next
        // one closes the run instead of nesting deeper.
        if (*s == e) {
            if (--open == 0) return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

// Counts how many characters the item can take, then gives them back one at a time until the rest
// of the pattern matches. For "a*a" on "aaa" i starts at 3, where the rest fails, and succeeds at
// 2.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (SingleMatch(ms, s + i, p, ep)) {
        i++;
        Step(ms);
    }
    // i may reach 0, where the item takes nothing; '+' has its one required character consumed by
    // the caller beforehand.
    while (i >= 0) {  // the longest run first
        if (const char* res = Match(ms, s + i, ep + 1)) return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more character only when that fails, so the
// shortest run wins. The watchdog is reached through the Match call in each round.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = Match(ms, s, ep + 1)) return res;
        if (!SingleMatch(ms, s, p, ep)) return nullptr;
        s++;
    }
}

// Opens a capture and matches the rest of the pattern inside this call, so that a failure can take
// the capture back before the caller tries another path.
const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
    if (ms->level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].len = what;
    ms->level++;
    const char* res = Match(ms, s, p);
    if (!res) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Reopens the capture on failure: an earlier choice may be retried and reach this ')' again,
    // and CaptureToClose must then find it open.
    if (!res) ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    // A position capture has the length -2, which becomes a huge size_t here, so a back reference
    // to it matches nothing.
    const size_t len = size_t(ms->capture[l].len);
    if (size_t(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Returns the end of the match, or null. Simple items advance s and p in the loop; captures,
// repetitions and '?' recurse for the rest of the pattern. Each normal exit passes through `done`,
// which gives back the level of depth taken on entry.
const char* Match(MatchState* ms, const char* s, const char* p) {
    if (ms->depth-- == 0) luaL_error(ms->L, "pattern too complex");
    Step(ms);
    while (p != ms->pEnd) {
        bool single = false;
        switch (*p) {
            case '(':
                s = *(p + 1) == ')' ? StartCapture(ms, s, p + 2, kCapPosition)
                                    : StartCapture(ms, s, p + 1, kCapUnfinished);
                goto done;
            case ')':
                s = EndCapture(ms, s, p + 1);
                goto done;
            case '$':
                // A '$' before the pattern's end is an ordinary character.
                if (p + 1 != ms->pEnd) {
                    single = true;
                    break;
                }
                s = s == ms->srcEnd ? s : nullptr;
                goto done;
            case kEsc:
                switch (*(p + 1)) {
                    case 'b':
                        s = MatchBalance(ms, s, p + 2);
                        if (!s) goto done;
                        // Skips four characters: '%', 'b' and the two delimiters.
                        p += 4;
                        continue;
                    case 'f': {
                        p += 2;
                        if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                        const char* ep = ClassEnd(ms, p);
                        // Both edges of the text count as '\0': the start through this test, the
                        // end through the terminator at *s. So "%f[%w]" matches before the first
                        // letter of "hi", and "%f[%W]" after its last.
                        const char prev = s == ms->srcInit ? '\0' : *(s - 1);
                        if (!MatchBracketClass(U(prev), p, ep - 1) && MatchBracketClass(U(*s), p, ep - 1)) {
                            p = ep;
                            continue;
                        }
                        s = nullptr;
                        goto done;
                    }
                    case '0':
                    case '1':
                    case '2':
                    case '3':
                    case '4':
                    case '5':
                    case '6':
                    case '7':
                    case '8':
                    case '9':
                        s = MatchCapture(ms, s, U(*(p + 1)));
                        if (!s) goto done;
                        p += 2;
                        continue;
                    default:
                        single = true;
                        break;
                }
                break;
            default:
                single = true;
                break;
        }
        if (single) {
            const char* ep = ClassEnd(ms, p);
            if (!SingleMatch(ms, s, p, ep)) {
                // When the pattern is used up, *ep reads the terminating '\0', which is no suffix,
                // and the match fails.
                if (*ep == '*' || *ep == '?' || *ep == '-') {  // may match nothing
                    p = ep + 1;
                    continue;
                }
                s = nullptr;
                goto done;
            }
            switch (*ep) {
                case '?': {
                    // Tries with the character first; if the rest then fails, the loop goes on
                    // from the same s as though the item were absent.
                    if (const char* res = Match(ms, s + 1, ep + 1)) {
                        s = res;
                        goto done;
                    }
                    p = ep + 1;
                    continue;
                }
                case '+':
                    // SingleMatch has already accepted the first character, so the run is counted
                    // from the second.
                    s = MaxExpand(ms, s + 1, p, ep);
                    goto done;
                case '*':
                    s = MaxExpand(ms, s, p, ep);
                    goto done;
                case '-':
                    s = MinExpand(ms, s, p, ep);
                    goto done;
                default:
                    s++;
                    p = ep;
                    continue;
            }
        }
    }
done:
    ms->depth++;
    return s;
}

// Capture i as a value, or its span (*cap, length); a position capture is pushed.
ptrdiff_t CaptureSpan(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
    if (i >= ms->level) {
        // With no captures, index 0 means the whole match; this serves both "%1" in a replacement
        // and the plain result of string.match.
        if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
        *cap = s;
        return e - s;
    }
    const ptrdiff_t len = ms->capture[i].len;
    *cap = ms->capture[i].init;
    if (len == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
    if (len == kCapPosition) lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
    return len;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    const char* cap = nullptr;
    const ptrdiff_t l = CaptureSpan(ms, i, s, e, &cap);
    // CaptureSpan has already pushed a position capture, so pushing here as well would leave two
    // values.
    if (l != kCapPosition) lua_pushlstring(ms->L, cap, size_t(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // string.find passes a null s and so gets no extra value when the pattern has no captures; the
    // other callers then get the whole match.
    const int n = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, n, "too many captures");
    for (int i = 0; i < n; i++) PushOneCapture(ms, i, s, e);
    return n;
}

bool NoSpecials(const char* p, size_t l) {
    for (size_t i = 0; i < l; ++i)
        if (std::strchr("^$*+?.([%-", p[i]) && p[i] != '\0') return false;
    return true;
}

// A relative initial position (negative counts from the end) as a position from 1.
size_t PosRelat(lua_Integer pos, size_t len) {
    if (pos > 0) return size_t(pos);
    if (pos == 0) return 1;
    if (pos < -lua_Integer(len)) return 1;
    // The unsigned sum wraps to the right value: for length 5 and position -2 it gives 4, the
    // second character from the end. Positions past the end come back unchanged, and callers must
    // test for them.
    return len + size_t(pos) + 1;
}

int FindAux(lua_State* L, bool find) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const size_t init = PosRelat(luaL_optinteger(L, 3, 1), ls) - 1;
    // init equal to ls is allowed, since an empty match can still succeed at the end of the text.
    if (init > ls) {
        luaL_pushfail(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
        // memmem is linear in the length of the text
        const void* at = lp == 0 ? s + init : memmem(s + init, ls - init, p, lp);
        if (at) {
            const char* s2 = static_cast<const char*>(at);
            // Positions count from 1 and the end is inclusive: "l+" in "hello" matches offsets 2
            // to 4 and gives 3, 4.
            lua_pushinteger(L, lua_Integer(s2 - s) + 1);
            lua_pushinteger(L, lua_Integer(s2 - s + lp));
            return 2;
        }
    } else {
        MatchState ms;
        const bool anchor = *p == '^';
        if (anchor) p++, lp--;
        Prepare(&ms, L, s, ls, p, lp);
        const char* s1 = s + init;
        do {
            Reset(&ms);
            if (const char* e = Match(&ms, s1, p)) {
                if (find) {
                    lua_pushinteger(L, lua_Integer(s1 - s) + 1);
                    lua_pushinteger(L, lua_Integer(e - s));
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, e);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    luaL_pushfail(L);
    return 1;
}

int StrFind(lua_State* L) {
    return FindAux(L, true);
}
int StrMatch(lua_State* L) {
    return FindAux(L, false);
}

// Lives in a userdata that is upvalue 3 of the iterator. Its pointers lead into the strings held
// as upvalues 1 and 2.
struct GMatchState {
    const char* src;
    const char* p;
    const char* lastMatch;
    MatchState ms;
};

int GMatchAux(lua_State* L) {
    auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be resumed in another coroutine than the one that made it, so the state to
    // raise errors in is taken afresh on each call.
    gm->ms.L = L;
    gm->ms.core = EnvCore::From(L);
    gm->ms.steps = 0;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        Reset(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        // Refuses a match that ends where the last one did. "%a*" over "ab" gives "ab" once,
        // without an empty match after it.
        if (e && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            return PushCaptures(&gm->ms, src, e);
        }
    }
    return 0;
}

int StrGMatch(lua_State* L) {
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    size_t init = PosRelat(luaL_optinteger(L, 3, 1), ls) - 1;
    lua_settop(L, 2);  // the text and the pattern stay alive as upvalues
    auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
    if (init > ls) init = ls + 1;  // start after the end: no match
    // A leading '^' is not stripped here as in FindAux, so in gmatch it matches a literal '^'.
    Prepare(&gm->ms, L, s, ls, p, lp);
    gm->src = s + init;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, GMatchAux, 3);
    return 1;
}

// Expands the replacement text: "%%" is a percent sign, "%0" the whole match, "%1" to "%9" a
// capture. Text between the escapes is copied in blocks.
void AddS(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l = 0;
    lua_State* L = ms->L;
    const char* news = lua_tolstring(L, 3, &l);
    const char* p;
    while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
        luaL_addlstring(b, news, size_t(p - news));
        p++;
        if (*p == kEsc) {
            luaL_addchar(b, *p);
        } else if (*p == '0') {
            luaL_addlstring(b, s, size_t(e - s));
        } else if (std::isdigit(U(*p))) {
            const char* cap = nullptr;
            const ptrdiff_t resl = CaptureSpan(ms, *p - '1', s, e, &cap);
            // CaptureSpan left the position on the stack, and luaL_addvalue takes it from there.
            if (resl == kCapPosition)
                luaL_addvalue(b);
            else
                luaL_addlstring(b, cap, size_t(resl));
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
        }
        l -= size_t(p + 1 - news);
        news = p + 1;
    }
    luaL_addlstring(b, news, l);
}

// Adds the replacement of one match; false when the original text was kept.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
    lua_State* L = ms->L;
    switch (tr) {
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = PushCaptures(ms, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            PushOneCapture(ms, 0, s, e);
            lua_gettable(L, 3);
            break;
        default:
            AddS(ms, b, s, e);
            return true;
    }
    // A nil or false result keeps the matched text as it was.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        luaL_addlstring(b, s, size_t(e - s));
        return false;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(b);
    return true;
}

int StrGsub(lua_State* L) {
    size_t srcl = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    const int tr = lua_type(L, 3);
    // The default limit covers one match at each character and one at the end of the text.
    const lua_Integer maxS = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
    const bool anchor = *p == '^';
    lua_Integer n = 0;
    bool changed = false;
    luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                     "string/function/table");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    if (anchor) p++, lp--;
    MatchState ms;
    Prepare(&ms, L, src, srcl, p, lp);
    while (n < maxS) {
        Reset(&ms);
        const char* e = Match(&ms, src, p);
        // An empty match right after the last one is refused, and the character is copied instead.
        // gsub("abc", "%w*", "x") thus gives "x" and 1.
        if (e && e != lastMatch) {
            n++;
            changed = AddValue(&ms, &b, src, e, tr) || changed;
            src = lastMatch = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    if (!changed) {
        // With nothing replaced, the original string is returned and the buffer is left unused.
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&b, src, size_t(ms.srcEnd - src));
        luaL_pushresult(&b);
    }
    lua_pushinteger(L, n);
    return 2;
}

// string.rep(s, n [, sep]): the result doubles into its buffer, so the time is that of
// copying at most kMaxRepBytes.
int StrRep(lua_State* L) {
    size_t l = 0, lsep = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    const lua_Integer n = luaL_checkinteger(L, 2);
    const char* sep = luaL_optlstring(L, 3, "", &lsep);
    const size_t unit = l + lsep;
    if (n <= 0 || unit == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    // The first test catches an overflow of l + lsep. The second bounds the product before it is
    // computed; lsep is added because the last separator is cut off again.
    if (unit < l || size_t(n) > (kMaxRepBytes + lsep) / unit)
        return luaL_error(L, "resulting string too large");
    const size_t whole = size_t(n) * unit;  // with a separator after the last copy
    luaL_Buffer b;
    char* out = luaL_buffinitsize(L, &b, whole);
    std::memcpy(out, s, l);
    if (lsep) std::memcpy(out + l, sep, lsep);
    for (size_t filled = unit; filled < whole;) {
        // A chunk is at most what is already filled, so source and target do not overlap.
        // rep("ab", 3, ",") has unit 3 and fills 3, 6, then 9 bytes, of which 8 are returned.
        const size_t chunk = filled < whole - filled ? filled : whole - filled;
        std::memcpy(out + filled, out, chunk);
        filled += chunk;
    }
    luaL_pushresultsize(&b, whole - lsep);
    return 1;
}

// ---------------------------------------------------------------- tables

constexpr int kTabR = 1, kTabW = 2, kTabL = 4;

bool CheckField(lua_State* L, const char* key, int n) {
    lua_pushstring(L, key);
    return lua_rawget(L, -n) != LUA_TNIL;
}

// A table, or a value whose metatable has what the operation needs.
void CheckTab(lua_State* L, int arg, int what) {
    if (lua_type(L, arg) == LUA_TTABLE) return;
    int n = 1;
    if (lua_getmetatable(L, arg) && (!(what & kTabR) || CheckField(L, "__index", ++n)) &&
        (!(what & kTabW) || CheckField(L, "__newindex", ++n)) &&
        (!(what & kTabL) || CheckField(L, "__len", ++n)))
        lua_pop(L, n);
    else
        luaL_checktype(L, arg, LUA_TTABLE);
}

lua_Integer AuxGetN(lua_State* L, int arg, int what) {
    CheckTab(L, arg, what | kTabL);
    return luaL_len(L, arg);
}

int TabInsert(lua_State* L) {
    Budget budget(L);
    // luaL_intop adds as unsigned, so a __len result of the largest integer wraps instead of
    // overflowing.
    const lua_Integer e = luaL_intop(+, AuxGetN(L, 1, kTabR | kTabW), 1);  // the first empty slot
    lua_Integer pos;
    switch (lua_gettop(L)) {
        case 2:
            pos = e;
            break;
        case 3:
            pos = luaL_checkinteger(L, 2);
            // One unsigned comparison covers both bounds: 0 wraps to the largest value and fails.
            // With three elements e is 4, and positions 1 to 4 pass.
            luaL_argcheck(L, lua_Unsigned(pos) - 1u < lua_Unsigned(e), 2, "position out of bounds");
            // Moves from the top down, so each element is read before its slot is overwritten.
            for (lua_Integer i = e; i > pos; i--) {
                lua_geti(L, 1, i - 1);
                lua_seti(L, 1, i);
                budget.Step();
            }
            break;
        default:
            return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int TabRemove(lua_State* L) {
    Budget budget(L);
    const lua_Integer size = AuxGetN(L, 1, kTabR | kTabW);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size)
        luaL_argcheck(L, lua_Unsigned(pos) - 1u <= lua_Unsigned(size), 1, "position out of bounds");
    // The removed value stays on the stack below the later pushes and becomes the result.
    lua_geti(L, 1, pos);
    for (; pos < size; pos++) {
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);
        budget.Step();
    }
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

int TabMove(lua_State* L) {
    Budget budget(L);
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;
    CheckTab(L, 1, kTabR);
    CheckTab(L, tt, kTabW);
    if (e >= f) {
        // Rules out ranges for which e - f + 1 would overflow, so this must come before n is
        // computed.
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, n <= kMaxMoveElements, 3, "too many elements to move");
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        // Going upwards is right when the target does not start inside the source range or lies in
        // another table. move(t, 1, 3, 2) goes downwards: t[4], t[3], then t[2], so nothing is
        // overwritten before it is read.
        if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; i++) {
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
                budget.Step();
            }
        } else {
            for (lua_Integer i = n - 1; i >= 0; i--) {
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
                budget.Step();
            }
        }
    }
    lua_pushvalue(L, tt);
    return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i) {
    lua_geti(L, 1, i);
    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                   static_cast<LUAI_UACINT>(i));
    luaL_addvalue(b);
}

int TabConcat(lua_State* L) {
    Budget budget(L);
    lua_Integer last = AuxGetN(L, 1, kTabR);
    size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    last = luaL_optinteger(L, 4, last);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; i < last; i++) {
        AddField(L, &b, i);
        luaL_addlstring(&b, sep, lsep);
        budget.Step();
    }
    // The last element is added apart: it takes no separator, and i need not go past `last`, which
    // may be the largest integer. An empty range gives "".
    if (i == last) AddField(L, &b, i);
    luaL_pushresult(&b);
    return 1;
}

void Replace(lua_State* L, const char* lib, std::initializer_list<luaL_Reg> fns) {
    lua_getglobal(L, lib);
    // A library that is not open is skipped. Functions not listed stay as they are, and method
    // calls such as s:find reach the new versions through the same string table.
    if (lua_istable(L, -1)) {
        for (const luaL_Reg& r : fns) {
            lua_pushcfunction(L, r.func);
            lua_setfield(L, -2, r.name);
        }
    }
    lua_pop(L, 1);
}

}  // namespace

void InstallBoundedLibrary(lua_State* L) {
    Replace(
        L, "string",
        {{"find", StrFind}, {"match", StrMatch}, {"gmatch", StrGMatch}, {"gsub", StrGsub}, {"rep", StrRep}});
    Replace(L, "table",
            {{"insert", TabInsert}, {"remove", TabRemove}, {"move", TabMove}, {"concat", TabConcat}});
}

}  // namespace lua::detail

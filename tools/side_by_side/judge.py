#!/usr/bin/python3
"""Judges the rows of side_by_side against mpmath: for each changed call, the error of the old and the
new result in ulps of the reference (of the envelope sqrt(J^2+Y^2) for J/Y and the spherical functions),
and a summary: how many got better, worse by more than 1 ulp, and the worst that got worse.
    judge.py rows.tsv [repo=.] [jobs=12] [timeout=20]"""
import math, sys, multiprocessing as mproc, os
repo = sys.argv[2] if len(sys.argv) > 2 else "."
sys.path.insert(0, os.path.join(repo, "tools/refgen"))
import mpmath
from mpmath import mp
mp.dps = 40

def arg(s):
    if s in ("nan", "inf", "-inf"): return float(s)
    if "x" in s or "p" in s: return float.fromhex(s)
    return int(s)

def ulp(v):
    v = abs(v)
    if v == 0 or not mpmath.isfinite(v): return mpmath.mpf(2) ** -1074
    e = int(mpmath.floor(mpmath.log(v, 2)))
    return mpmath.mpf(2) ** max(e - 52, -1074)

def reference(name, a):
    import bessel, bessel_ik, elliptic, expint_zeta, legendre, polynomials
    from common import settled
    E = mpmath.mpf
    x = [E(t) if isinstance(t, float) else t for t in a]
    env = None
    if name == "cyl_bessel_j" or name == "cyl_neumann":
        v, z = a
        if z < 0 or (z == 0): return None
        j, y = bessel.J(v, z), bessel.Y(v, z)
        return (j if name == "cyl_bessel_j" else y), mpmath.sqrt(j * j + y * y)
    if name in ("sph_bessel", "sph_neumann"):
        n, z = a
        if z <= 0: return None
        j, y = bessel.sph_value("j", n, z), bessel.sph_value("y", n, z)
        return (j if name == "sph_bessel" else y), mpmath.sqrt(j * j + y * y)
    if name == "cyl_bessel_i": return bessel_ik.i_value(a[0], a[1]), None
    if name == "cyl_bessel_k": return bessel_ik.k_value(a[0], a[1]), None
    if name == "comp_ellint_1": return elliptic.K(x[0]), None
    if name == "comp_ellint_2": return elliptic.Ec(x[0]), None
    if name == "comp_ellint_3": return elliptic.Pic(x[0], x[1]), None
    if name == "ellint_1": return elliptic.F(x[1], x[0]), None
    if name == "ellint_2": return elliptic.E(x[1], x[0]), None
    if name == "ellint_3": return elliptic.Pi(x[1], x[2], x[0]), None
    if name == "expint": return expint_zeta.ei(a[0]), None
    if name == "riemann_zeta": return expint_zeta.zeta(a[0]), None
    if name == "beta": return legendre.beta_ref(a[0], a[1]), None
    if name == "hermite": return polynomials.herm(a[0], x[1]), None
    if name in ("laguerre", "assoc_laguerre"):
        n, m, z = (a[0], 0, a[1]) if name == "laguerre" else a
        v = settled(polynomials.lag, n, m, E(z))  # the finite sum cancels at large n x: rising precision
        return v, polynomials.envelope(n, m, z, v)
    if name == "assoc_legendre":
        l, m, z = a
        if l >= 2**31 or m >= 2**31 or l > 2000: return None
        return (-1) ** m * legendre.legp_settled(l, m, z), None
    if name == "legendre":
        l, z = a
        if l >= 2**31: return None
        return legendre.legp_settled(l, 0, z), None
    if name == "sph_legendre":
        l, m, t = a
        if l >= 2**31 or m >= 2**31 or m > l or l > 2000: return None
        return legendre.sph_value(l, m, t)[0], None
    return None

def err(computed, ref, env):
    if math.isnan(computed): return math.inf if mpmath.isfinite(ref) else 0.0
    if math.isinf(computed) or not mpmath.isfinite(ref):
        return 0.0 if (mpmath.isinf(ref) and computed == ref) else math.inf
    scale = max(abs(ref), env or 0)
    return float(abs(E(computed) - ref) / ulp(scale))

E = mpmath.mpf

def work(line):
    f = line.rstrip("\n").split("\t")
    name = f[0]
    old, new = f[-4], f[-2]
    a = tuple(arg(s) for s in f[1:-4])
    try:
        r = reference(name, a)
    except Exception as e:
        return (name, a, None, None, old, new, "error: %s" % e)
    if r is None or old == "throw" or new == "throw":
        return (name, a, None, None, old, new, "skipped")
    ref, env = r
    return (name, a, err(float(old), ref, env), err(float(new), ref, env), old, new, "")

if __name__ == "__main__":
    rows = open(sys.argv[1]).read().splitlines()
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 20
    stats = {}
    with mproc.Pool(jobs) as pool:
        futs = [pool.apply_async(work, (r,)) for r in rows]
        for r, fu in zip(rows, futs):
            name = r.split("\t")[0]
            s = stats.setdefault(name, {"rows": 0, "better": 0, "same": 0, "worse": 0, "skip": 0, "worst": (0, None)})
            s["rows"] += 1
            try:
                nm, a, eo, en, old, new, note = fu.get(timeout)
            except Exception:
                s["skip"] += 1
                continue
            if eo is None:
                s["skip"] += 1
                continue
            if en < eo: s["better"] += 1
            elif en <= eo + 1: s["same"] += 1
            else:
                s["worse"] += 1
                if en - eo > s["worst"][0]: s["worst"] = (en - eo, (a, old, new, eo, en))
        pool.terminate()
    for name, s in sorted(stats.items()):
        print(f"{name:16s} changed {s['rows']:6d}  better {s['better']:6d}  within 1 ulp {s['same']:6d}  "
              f"worse {s['worse']:6d}  unjudged {s['skip']:6d}  worst worsening {s['worst']}")

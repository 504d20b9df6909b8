import numpy as np
import zarvo_math as zm

print(zm.laguerre(2, 0.5))                  # 0.125
print(zm.legendre(2, np.array([0.0, 0.5, 1.0])))   # -0.5, -0.125, 1.0
with np.errstate(invalid="raise"):
    try:
        zm.beta(-1.0, 2.0)                  # outside the domain: EDOM, numpy's 'invalid'
    except FloatingPointError as e:
        print("FloatingPointError:", e)

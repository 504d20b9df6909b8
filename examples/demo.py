import zarvo_math as zm

print(zm.laguerre(2, 0.5))                  # 0.125
for x in (0.0, 0.5, 1.0):
    print(x, zm.legendre(2, x))             # -0.5, -0.125, 1.0
try:
    zm.beta(-1.0, 2.0)                      # outside the domain: EDOM
except ValueError as e:
    print("ValueError:", e)

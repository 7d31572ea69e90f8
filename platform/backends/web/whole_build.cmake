# The browser's module: features every current browser has, for every
# target of the build: 128-bit SIMD (loops over pixels go four at a time),
# saturating float-to-int conversions and sign extension. None changes a
# result: no floating-point reordering is allowed.
add_compile_options(-msimd128 -mnontrapping-fptoint -msign-ext)

# Writes the application icon, a phone with a lit screen and a screwdriver, as an SVG file.
#   cmake -DOUT=<file.svg> -P packaging/make-icon.cmake
if(NOT OUT)
  message(FATAL_ERROR "make-icon: pass -DOUT=<file.svg>")
endif()
set(size 256)
# The phone's body and screen (rounded rectangles), its camera dot, and the screwdriver
# across its lower corner: handle and shaft.
set(body_x 64)
set(body_y 20)
set(body_w 128)
set(body_h 216)
math(EXPR screen_x "${body_x} + 10")
math(EXPR screen_y "${body_y} + 28")
math(EXPR screen_w "${body_w} - 20")
math(EXPR screen_h "${body_h} - 56")
math(EXPR dot_x "${body_x} + ${body_w} / 2")
math(EXPR dot_y "${body_y} + 14")
file(WRITE ${OUT} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${size}\" height=\"${size}\" viewBox=\"0 0 ${size} ${size}\">
  <defs>
    <linearGradient id=\"screen\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">
      <stop offset=\"0\" stop-color=\"#5ad1ff\"/>
      <stop offset=\"1\" stop-color=\"#2a6cf0\"/>
    </linearGradient>
  </defs>
  <rect x=\"${body_x}\" y=\"${body_y}\" width=\"${body_w}\" height=\"${body_h}\" rx=\"22\" fill=\"#2b2f3a\"/>
  <rect x=\"${screen_x}\" y=\"${screen_y}\" width=\"${screen_w}\" height=\"${screen_h}\" rx=\"8\" fill=\"url(#screen)\"/>
  <circle cx=\"${dot_x}\" cy=\"${dot_y}\" r=\"5\" fill=\"#8a93a6\"/>
  <path d=\"M96 120 l24 -24 l14 14 l-24 24 z\" fill=\"#ffffff\" opacity=\"0.35\"/>
  <g transform=\"rotate(-45 176 184)\">
    <rect x=\"168\" y=\"120\" width=\"16\" height=\"64\" rx=\"3\" fill=\"#c9ced8\"/>
    <rect x=\"160\" y=\"184\" width=\"32\" height=\"64\" rx=\"10\" fill=\"#ff8a1f\"/>
  </g>
</svg>
")

; The C64 viewer: the 767 bytes at $0801-$0AFF that head every executable
; file. Assembled with 64tass when the tool is built; the binary (no load
; address) becomes the byte table behind ViewerStub().
;
; Memory while it runs:
;   $0801-$08B3  BASIC line "1680 SYS2049" and the viewer code
;   $08B4-$08FF  zero
;   $0900-$09FF  screen_select: the $D018 value for each step
;   $0A00-$0AFF  y_scroll: the $D011 value for each step
;   $0B00-$8EFF  the IFLI image as loaded from the file:
;                $0B00-$2AFF frame A screens -> $4000-$5FFF
;                $2B00-$4AFF frame A bitmap  -> $6000-$7FFF
;                $4B00-$6AFF frame B screens -> $C000-$DFFF
;                $6B00-$8AFF frame B bitmap  -> $E000-$FFFF
;                $8B00-$8EE7 colour cells    -> $D800-$DBE7
;
; Written for the PAL VIC-II (63 cycles a raster line). Runs with interrupts
; off until the machine is reset.

        .cpu "6502i"            ; NMOS 6502 with the undocumented opcodes
        .include "c64_memory_map.inc"

border          = $d020
background      = $d021
raster          = $d012
control_y       = $d011         ; bitmap mode, display on, vertical scroll
control_x       = $d016         ; multicolour, 40 columns, horizontal scroll
memory_setup    = $d018         ; screen and bitmap of the current bank
cia2_port_a     = $dd00         ; VIC-II bank select
processor_port  = $01

image           = executable_image ; where the file puts the IFLI image
color_cells     = image + $8000 ; $8B00

first_line      = $38           ; raster line 56 (no other PAL line has these low bits)
steps           = 207           ; one step a raster line, lines 56-262

        * = load_address

; The BASIC line. BASIC reads a link ($080B), a line number ($0690 = 1680),
; SYS and "2049". SYS 2049 enters here, so the link and line number also run
; as code: ANC #$08 leaves A AND $08, whose bit 7 is clear, in the carry, so
; the BCC always skips the rest of the line whatever SYS put in A.
basic_line
        anc #$08                ; $0B $08: link to the next line, $080B
        bcc start               ; $90 $06: line number 1680
        .byte $9e               ; SYS token
        .text "2049"
        .byte $00               ; end of the line

; The first instruction's bytes A2 00 are also BASIC's link of a following
; line: its zero high byte ends the program, so LIST shows the one line and
; the re-chaining after a load never writes into the code.
start
        ldx #$00
        sei                     ; interrupts off for good
        ldx #$00
        stx border              ; border and background black: bit pair 00
        stx background

; Colour cells to the colour RAM while the I/O area is visible. The last copy
; starts at $E8 so that four pages of 256 cover the 1,000 cells; $DAE8-$DAFF
; are written twice with the same values.
copy_colors
        lda color_cells,x
        sta color_ram,x
        lda color_cells + $100,x
        sta color_ram + $100,x
        lda color_cells + $200,x
        sta color_ram + $200,x
        lda color_cells + $2e8,x
        sta color_ram + $2e8,x
        inx
        bne copy_colors

; I/O out, so that stores into $D000-$DFFF (part of frame B's bank) reach RAM.
        lda #$33
        sta processor_port

; Frame B first: frame A's destination $4000-$7FFF covers most of frame B's
; source $4B00-$8AFF. Pages go from the top down, $8A00 -> $FF00 first; the
; high bytes of the two operands are counted down in place.
move_frame_b
        lda image + $7f00,x     ; $8A00; the high byte is the source page
move_b_source = * - 1
        sta frame_b_bank + $3f00,x ; the high byte is the destination page
move_b_target = * - 1
        inx
        bne move_frame_b
        dec move_b_source
        dec move_b_target
        lda move_b_target
        cmp #>(frame_b_bank - $100) ; done when the page below $C000 is next
        bne move_frame_b

; Frame A, $0B00-$4AFF -> $4000-$7FFF. The destination overlaps the source at
; $4000-$4AFF and lies above it, so again from the top down.
move_frame_a
        lda image + $3f00,x     ; $4A00
move_a_source = * - 1
        sta frame_a_bank + $3f00,x
move_a_target = * - 1
        inx
        bne move_frame_a
        dec move_a_source
        dec move_a_target
        lda move_a_target
        cmp #>(frame_a_bank - $100) ; done when the page below $4000 is next
        bne move_frame_a

; Back to the standard configuration (stored twice).
        lda #$37
        sta processor_port
        lda #$37
        sta processor_port

; The display loop: frame A in one video frame, frame B in the next.
; A step stores the screen for the coming raster line into $D018 and, into
; $D011, a vertical scroll equal to the line's low three bits, which forces a
; bad line. 23 cycles a step plus the 40 the VIC-II takes for the bad line
; make 63, one PAL raster line. No table read may cross a page and the loops'
; branches stay in their page, or a step takes a cycle more.
frame_a_pass
        lda #first_line
-       cmp raster
        bne -
        lda #3 - frame_a_bank / $4000 ; bank $4000-$7FFF
        sta cia2_port_a
        lda #$98                ; multicolour, 40 columns, scroll 0
        sta control_x
        ldy #steps
        .page
frame_a_step                    ; step n = 207 - Y
        lda screen_select + 6,y ; 4: screen (n + 2) mod 8
        sta memory_setup        ; 4
        lda y_scroll,y          ; 4: vertical scroll n mod 8
        sta control_y           ; 4
        .byte $1a               ; 2: one-byte NOP (undocumented), fills the step
        dey                     ; 2
        bne frame_a_step        ; 3
        .endpage

frame_b_pass
        lda #first_line
-       cmp raster
        bne -
        lda #3 - frame_b_bank / $4000 ; bank $C000-$FFFF
        sta cia2_port_a
        lda #$99                ; multicolour, 40 columns, scroll 1: the odd columns
        sta control_x
        ldy #steps
        .page
frame_b_step
        lda screen_select + 6,y
        sta memory_setup
        lda y_scroll,y
        sta control_y
        .byte $1a               ; one-byte NOP
        dey
        bne frame_b_step
        .endpage
        jmp frame_a_pass

        .byte $69, $08          ; never executed; kept so every file has the same bytes

        .fill $0900 - *, $00

; $D018 = $08 + $10 * screen, bitmap at bank + $2000. Read at $0907-$09D5:
; the entry for step n is screen_select[213 - n] = $08 + $10 * ((n + 2) mod 8).
screen_select
        .for i := 0, i < 256, i += 1
        .byte $78 - $10 * (i % 8)
        .endfor

; $D011 = $38 + scroll: bitmap mode, display on, 25 rows. Read at
; $0A01-$0ACF: the entry for step n is y_scroll[207 - n] = $38 + n mod 8.
y_scroll
        .for i := 0, i < 256, i += 1
        .byte $3f - (i % 8)
        .endfor

        .cerror * != image, "the viewer must end at $0AFF, where the image begins"
        .cerror screen_select + 6 + steps >= y_scroll, "screen_select read crosses its page"

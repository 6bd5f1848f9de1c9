; The packed C64 program: a BASIC line, the unpacker and a viewer that finds
; out which VIC-II it runs on. The writer (packed_executable.cpp) appends the
; packed picture behind this code and stores the address just past it at
; $080D. Assembled with 64tass when the tool is built.
;
; Memory:
;   $0801-        BASIC line "10 SYS2063", the packed-data end, the start
;                 and the unpacker
;   behind it     the packed data (lz_pack.h), read from its end downwards
;   $4000-$7FFF   frame A: screens 0-7 and bitmap (unpacked)
;   $8B00-$8EE7   the colour cells (unpacked), copied to $D800-$DBE7
;   $9000-        the viewer (unpacked), then its two table pages
;   $C000-$FFFF   frame B: screens 0-7 and bitmap (unpacked)
;   elsewhere     a tune the program plays, if any (packed_music.h), or the
;                 slideshow's part (slideshow_viewer.asm): unpacked last
;
; The assembled file holds the code for $0801 on, then the viewer's address
; (a word) and the viewer. The writer packs the viewer with the picture:
; only the start and the unpacker are stored as they run. Until the writer
; sets it, the word at $080D holds the address of the viewer's word.
;
; The unpacker writes every block from its top address down and reads the
; packed data downwards, so data loaded below the blocks it fills is read
; before it can be overwritten; the writer checks that for each picture.
;
; The viewer shows the two frames as the PAL-only program does: one frame a
; video frame, a new screen and vertical scroll forced on every raster line
; (FLI). A forced bad line holds the processor from cycle 15 to cycle 54 of
; the line; what is left of the line is the step of the loop below, so the
; step lasts (cycles a line - 40):
;
;   VIC-II                 cycles a line  lines  step  filler
;   6569 (PAL)                   63        312     23   NOP         (2)
;   6567R56A (old NTSC)          64        262     24   BIT zp      (3)
;   6567R8 (NTSC)                65        263     25   NOP NOP     (4)
;   6572 (Drean, PAL-N)          65        312     25   NOP NOP     (4)
;
; On every machine the processor resumes in cycle 55 after the bad line, and
; the step puts the $D018 store in cycle 6 and the $D011 store in cycle 14
; of the next line (cycle numbers as in the usual VIC-II timing tables; the
; extra cycles of the longer lines fall between cycle 55 and the line's end):
;   PAL      55 filler 57 DEY 59 BNE 62 LDA 3 STA ..6 | 7 LDA 11 STA ..14
;   old NTSC 55 filler 58 DEY 60 BNE 63 LDA 3 STA ..6 | 7 LDA 11 STA ..14
;   NTSC     55 filler 59 DEY 61 BNE 64 LDA 3 STA ..6 | 7 LDA 11 STA ..14
;
; Runs with interrupts off until RUN/STOP+RESTORE, which returns to BASIC:
; the zero page the unpacker uses ($02-$5F, BASIC's program and variable
; pointers among it) is saved in the tape buffer first and put back before
; the viewer starts, so BASIC finds its pointers as RUN left them and the
; next LOAD and RUN work. The viewer itself uses $02 only, which BASIC and
; the KERNAL leave alone; a tune's init runs once that zero page is back.

        .cpu "6502"
        .include "c64_memory_map.inc"

border          = $d020
background      = $d021
raster          = $d012
control_y       = $d011
control_x       = $d016
memory_setup    = $d018
sprites_on      = $d015
cia2_port_a     = $dd00
processor_port  = $01
color_cells     = packed_color_cells ; where the colour cells are unpacked

first_line      = $38           ; raster line 56: no other line has these low bits
steps           = 207           ; one step a raster line, lines 56-262

; Zero page while unpacking (saved in the tape buffer meanwhile).
zp_first        = $02
zp_bytes        = $60 - zp_first
zp_saved        = tape_buffer   ; 192 bytes
bit_buffer      = $02           ; bits not yet used, a 1 behind them
read            = $03           ; packed data: the next byte is read at read - 1
write           = $05           ; the next byte is written at write - 1
from            = $07           ; copy source: the next byte comes from from - 1
count           = $09           ; a gamma number, then a copy's length
offset          = $0b           ; the offset of the current match, less one
chunk           = $0d           ; bytes in this round of a copy (0: 256)
latest          = $0f           ; where the latest offset is in the ring below
recent_low      = $20           ; ring of the 32 recent offsets: low bytes,
recent_high     = $40           ; high bytes
; Zero page while the viewer runs.
last_line       = $02           ; low byte of the last raster line of a frame

        * = load_address

        .word basic_end, 10
        .byte $9e               ; SYS
        .text format("%d", start)
        .byte 0
basic_end
        .word 0                 ; no further line

packed_end
        .word viewer_part       ; $080D: set by the writer
        .cerror packed_end != packed_end_pointer, "the writer sets the word at packed_end_pointer"

start
        sei
        ldx #zp_bytes - 1       ; BASIC's zero page to the tape buffer
-       lda zp_first,x
        sta zp_saved,x
        dex
        bpl -
        lda #$0b                ; display off while unpacking: no bad lines,
        sta control_y           ; the screen shows the (black) border colour
        lda #0
        sta border
        sta background
        sta sprites_on
        sta count+1             ; see gamma
        lda #$34                ; RAM everywhere, for the blocks at $C000-$FFFF
        sta processor_port
        lda packed_end
        sta read
        lda packed_end+1
        sta read+1
        lda #$80
        sta bit_buffer
        jsr unpack
        lda #$37                ; the standard configuration again
        sta processor_port
        jmp viewer

; ---------------------------------------------------------------------------
; The unpacker (the stream's form is described in lz_pack.h).

; The next bit into the carry: 8 cycles, and a refill every eighth bit.
next_bit .macro
        asl bit_buffer
        bne +
        jsr refill
+
        .endm

; An interlaced Elias gamma number into count: 1, then for each 0 bit the
; bit after it shifted in, until a 1. The common 1 costs 18 cycles. The high
; byte count+1 is 0 but after a number of 256 or more (gamma_wide), and
; whatever uses such a number sets it to 0 again.
gamma   .macro
        #next_bit
        bcc +
        lda #1
        sta count
        bne ++                  ; always
+       jsr gamma_more
+
        .endm

; Copies `count` bytes from `offset` bytes above the write position, then
; reads the next token. Below 256 bytes in one round, from the top down (a
; match that overlaps its source repeats it as it should).
match   .macro
        lda count+1
        beq +
        jsr copy_long
        jmp after_match
+       sec                     ; write -= count
        lda write
        sbc count
        sta write
        bcs +
        dec write+1
+       sec                     ; from = write + offset (offset - 1 kept)
        adc offset
        sta from
        lda write+1
        adc offset+1
        sta from+1
        ldy count
        dey
        bmi +                   ; 129 bytes or more
-       lda (from),y            ; 16 cycles a byte
        sta (write),y
        dey
        bpl -
        jmp after_match
+       iny
-       dey                     ; 18 cycles a byte
        lda (from),y
        sta (write),y
        tya
        bne -
        jmp after_match
        .endm

; Puts `offset` (an offset less one, as all are kept) at the front of the
; ring of recent offsets.
remember .macro
        ldx latest
        dex
        txa
        and #31
        sta latest
        tax
        lda offset
        sta recent_low,x
        lda offset+1
        sta recent_high,x
        .endm

; The longer literal runs, out of the way of the common ones below.
literals_129                    ; 129-255 bytes
        iny
-       dey                     ; 18 cycles a byte
        lda (read),y
        sta (write),y
        tya
        bne -
        jmp after_literals
literals_long                   ; 256 bytes or more
        lda read
        sta from
        lda read+1
        sta from+1
        jsr copy
        lda from
        sta read
        lda from+1
        sta read+1
        jmp after_literals

unpack
next_block
        jsr get_byte            ; the block's top address, high byte first;
        bne +                   ; 0 ends the data
        rts
+       sta write+1
        jsr get_byte
        sta write
        inc write               ; write = top + 1
        bne after_match
        inc write+1
after_match                     ; 0 new offset, 10 literals, 11 rrrrr recent r
        #next_bit
        bcs +
        jmp new_offset
+       #next_bit
        bcs recent_number
        #gamma                  ; literal bytes: read -= count, write -= count,
        lda count+1             ; then below 256 bytes in one round, from the
        bne literals_long       ; top down
        sec
        lda read
        sbc count
        sta read
        bcs +
        dec read+1
+       sec
        lda write
        sbc count
        sta write
        bcs +
        dec write+1
+       ldy count
        dey
        bmi literals_129        ; 129 bytes or more
-       lda (read),y            ; 16 cycles a byte
        sta (write),y
        dey
        bpl -
after_literals                  ; 0 recent 0, 10 new offset, 11 rrrrr recent r
        #next_bit
        bcs +
        jmp recent_zero
+       #next_bit
        bcs recent_number
        jmp new_offset
recent_number
        lda #0                  ; five bits into A
        .rept 5
        asl bit_buffer
        bne +
        jsr refill_keep_a
+       rol a
        .endrept
        tay
        clc
        adc latest
        and #31
        tax
        lda recent_low,x
        sta offset
        lda recent_high,x
        sta offset+1
        tya                     ; a recent offset other than 0 becomes the latest
        beq +
        #remember
+       #gamma
        jmp match_copy
recent_zero
        ldx latest
        lda recent_low,x
        sta offset
        lda recent_high,x
        sta offset+1
        #gamma
        jmp match_copy
new_offset
        #gamma                  ; h: the offset's high byte + 1, or 257
        ldx count+1
        bne offset_high
        ldx count
        dex
        stx offset+1
offset_low
        lda read                ; the next byte (as get_byte, inline)
        bne +
        dec read+1
+       dec read
        ldy #0
        lda (read),y
        sta offset              ; offset - 1 = (h - 1) * 256 + byte
        #remember
        #gamma                  ; length - 1
        inc count
        bne +
        inc count+1
+
match_copy
        #match

offset_high                     ; h = 256 or 257
        ldx #0
        stx count+1
        ldx count
        beq +
        jmp next_block          ; h = 257: end of the block
+       dex                     ; h = 256: high byte 255
        stx offset+1
        jmp offset_low

; Copies `count` (256 or more) bytes from `offset` + 1 bytes above the
; write position.
copy_long
        sec                     ; from = write + offset + 1
        lda write
        adc offset
        sta from
        lda write+1
        adc offset+1
        sta from+1
        ; fall through

; Copies `count` (1 or more) bytes downwards from below `from` to below
; `write`, a page a round, and lowers both by `count`. Within a round the
; bytes go from the top down, so a match that overlaps its source repeats
; it as it should.
copy
        lda count+1
        beq copy_rest
        ldy #0                  ; a whole page
        jsr copy_round
        dec count+1
        jmp copy
copy_rest
        ldy count
        beq copied
        ; fall through: the last round returns for copy

; Lowers from and write by Y (0: 256) and copies those bytes.
copy_round
        sty chunk
        tya
        beq copy_page
        sec
        lda from
        sbc chunk
        sta from
        bcs +
        dec from+1
+       sec
        lda write
        sbc chunk
        sta write
        bcs copy_bytes
        dec write+1
        bcc copy_bytes          ; always
copy_page
        dec from+1
        dec write+1
copy_bytes
        ldy chunk
-       dey                     ; 2
        lda (from),y            ; 5 (6 across a page)
        sta (write),y           ; 6
        tya                     ; 2
        bne -                   ; 3: 18 cycles a byte
copied
        rts

; Reads the next packed byte into A (flags set by it).
get_byte
        lda read
        bne +
        dec read+1
+       dec read
        ldy #0
        lda (read),y
        rts

; A new bit byte, when the last one is used up: its top bit into the
; carry, and a 1 behind the other seven. Returns X in A: refill_keep_a
; keeps A that way.
refill_keep_a
        tax
refill
        lda read
        bne +
        dec read+1
+       dec read
        ldy #0
        lda (read),y
        sec
        rol a
        sta bit_buffer
        txa
        rts

; The rest of a gamma number after its first 0 bit: in A while it fits in
; eight bits (23 cycles a bit), then in count.
gamma_more
        lda #1
-       asl bit_buffer
        bne +
        jsr refill_keep_a
+       rol a
        bcs gamma_wide
        asl bit_buffer
        bne +
        jsr refill_keep_a
+       bcc -
        sta count
        rts
gamma_wide                      ; the carry is bit 8
        sta count
        lda #0
        rol a
        sta count+1
-       #next_bit
        bcs +
        #next_bit
        rol count
        rol count+1
        jmp -
+       rts


; ---------------------------------------------------------------------------
; The viewer, unpacked to $9000 with the picture.

viewer_part
        .word music
        .logical packed_viewer
; A tune the program plays (packed_music.h): the writer sets these. Without
; one, init and play are an RTS. Each shown frame adds the machine's step to
; a phase and calls play when it carries: 256 calls it every frame, less
; keeps a tune's tempo on a machine with more frames a second. The phase
; takes 256 - step away instead, which carries the same way.
music
music_init      jmp no_music
music_play      jmp no_music
music_song      .byte 0
music_steps     .byte 0, 0, 0, 0    ; 256 - step: PAL, old NTSC, NTSC, Drean
viewer
        ldx #zp_bytes - 1       ; BASIC's zero page as it was
-       lda zp_saved,x
        sta zp_first,x
        dex
        bpl -
; The colour cells, $8B00-$8EE7 -> $D800-$DBE7.
        ldx #0
-       lda color_cells,x
        sta color_ram,x
        lda color_cells+$100,x
        sta color_ram+$100,x
        lda color_cells+$200,x
        sta color_ram+$200,x
        lda color_cells+$2e8,x
        sta color_ram+$2e8,x
        inx
        bne -

; The tables of the raster passes, behind the viewer:
; screen_select[i] = $78 - $10 * (i mod 8), y_scroll[i] = $3F - (i mod 8).
-       txa
        and #7
        eor #7
        tay
        ora #$38
        sta y_scroll,x
        tya
        asl a
        asl a
        asl a
        asl a
        ora #$08
        sta screen_select,x
        inx
        bne -

        lda music_song          ; the tune's init, with the song number in A
        jsr music_start

; Which VIC-II: the number of raster lines first. Wait for a line of 256 or
; more, then keep the low byte of each line read while the line is still 256
; or more: at the wrap to line 0 that is the frame's last line. A read takes
; 16 cycles, so the last line (63 or more cycles, no bad lines with the
; display off) is always seen.
-       bit control_y           ; bit 7: bit 8 of the raster line
        bpl -
-       lda raster
        ldx control_y
        bpl +
        sta last_line
        bmi -
+       lda last_line
        cmp #$05                ; line 261: 262 lines, the old NTSC 6567R56A
        bne +
        ldx #1
        stx music_machine
        jmp show_old_ntsc
+       cmp #$06                ; line 262: 263 lines, the NTSC 6567R8
        bne +
        ldx #2
        stx music_machine
        bne show_ntsc_jump      ; always
+

; 312 lines: PAL 6569 (63 cycles) or Drean 6572 (65 cycles). Count rounds
; of a 14-cycle loop from the start of line $10 to line $50: 64 lines are
; 4,032 cycles (288 rounds) on PAL and 4,160 (297 rounds) on the Drean.
        lda #$0f
-       cmp raster
        bne -
        lda #$10
-       cmp raster
        bne -
        ldx #0
        ldy #0
-       inx                     ; 2
        bne +                   ; 3
        iny
+       lda raster              ; 4
        cmp #$50                ; 2
        bne -                   ; 3
        cpy #1                  ; rounds = Y * 256 + X; 293 and more: 65 cycles
        bcc show_pal_jump
        bne show_drean_jump
        cpx #<293
        bcs show_drean_jump
show_pal_jump
        jmp show_pal
show_drean_jump
        lda #3
        sta music_machine
show_ntsc_jump
        jmp show_ntsc

; ---------------------------------------------------------------------------
; The display loops, one for each step length.

pass    .macro bank, scroll, filler_cycles
        .if ((* + 40) & $ff00) != (* & $ff00)
        .fill $100 - (* & $ff), $ea     ; NOPs up to the next page
        .endif
        lda #first_line
-       cmp raster
        bne -
        lda #\bank
        sta cia2_port_a
        lda #\scroll
        sta control_x
        ldy #steps
        .page                   ; the branch must not cross a page
-       lda screen_select+6,y   ; no read crosses a page: +7..+213
        sta memory_setup
        lda y_scroll,y          ; +1..+207
        sta control_y
        .if \filler_cycles == 2
        nop
        .elsif \filler_cycles == 3
        bit $02
        .else
        nop
        nop
        .endif
        dey
        bne -
        .endp
        .endm

; After each pass, in the lower border and above the picture, the tune's
; play routine may run (packed_music.h says for how long).
show_pal
        #pass 3 - frame_a_bank / $4000, $98, 2 ; frame A
        jsr music_frame
        #pass 3 - frame_b_bank / $4000, $99, 2 ; frame B
        jsr music_frame
        jmp show_pal

show_old_ntsc
        #pass 3 - frame_a_bank / $4000, $98, 3
        jsr music_frame
        #pass 3 - frame_b_bank / $4000, $99, 3
        jsr music_frame
        jmp show_old_ntsc

show_ntsc
        #pass 3 - frame_a_bank / $4000, $98, 4
        jsr music_frame
        #pass 3 - frame_b_bank / $4000, $99, 4
        jsr music_frame
        jmp show_ntsc

music_frame
        ldx music_machine
        lda music_steps,x
        sta music_step
        lda music_phase
        sec
music_step = * + 1
        sbc #0
        sta music_phase
        bcc no_music
        jmp music_play
music_start
        jsr music_init
        sei                     ; whatever init did
        lda #$37
        sta processor_port
no_music
        rts
music_phase     .byte 0
music_machine   .byte 0         ; 0 PAL, 1 old NTSC, 2 NTSC, 3 Drean

code_end
        .endlogical
screen_select   = (code_end + $ff) & $ff00
y_scroll        = screen_select + $100

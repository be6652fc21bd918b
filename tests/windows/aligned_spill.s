# What the vector-move check must catch: spills of a ymm and a zmm register
# with aligned moves, as GCC would write them without the assembler's
# unaligned-move option. Assembled without that option.
	.text
	.globl	AlignedSpill
AlignedSpill:
	subq	$136, %rsp
	vmovdqa	%ymm0, 32(%rsp)
	vmovaps	64(%rsp), %ymm1
	vmovdqa64	%zmm2, (%rsp)
	addq	$136, %rsp
	ret

#ifndef LIDMORPH_NODE_LIDMORPHMEASURE_H
#define LIDMORPH_NODE_LIDMORPHMEASURE_H

// lidMorphMeasure: measures a lidMorph node's maximum displacements from its current input
// geometry, outside any evaluation, and stores them (computeDisplacements to "Stored") as one
// undoable change. The safe way to measure a rig evaluated in parallel or with cached playback.
//
//   lidMorphMeasure [-index i]... [-geometry g] [node]
//   lidMorphMeasure -vectorPath
//
// Without -index, every inputTarget element that holds a target mesh; without a node, the
// selected one. The result is the values stored, in index order. -vectorPath measures nothing:
// its result is the vector path the module's passes run on (avx512, avx, sse2 or scalar).

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <vector>

#if __cplusplus >= 201103L
#define LIDMORPH_COMMAND_OVERRIDE override
#else
#define LIDMORPH_COMMAND_OVERRIDE
#endif

class lidMorphMeasure : public MPxCommand {
public:
    lidMorphMeasure();
    virtual ~lidMorphMeasure() LIDMORPH_COMMAND_OVERRIDE;

    static void* creator();
    static MSyntax newSyntax();
    static const char* const kName;

    virtual MStatus doIt(const MArgList& args) LIDMORPH_COMMAND_OVERRIDE;
    virtual MStatus redoIt() LIDMORPH_COMMAND_OVERRIDE;
    virtual MStatus undoIt() LIDMORPH_COMMAND_OVERRIDE;
    virtual bool isUndoable() const LIDMORPH_COMMAND_OVERRIDE;

private:
    MStatus fail(const MString& text);

    MObject m_node;
    MString m_nodeName;
    std::vector<unsigned int> m_indices;
    std::vector<double> m_values;
    // maxDisplacement elements that did not exist before the command.
    std::vector<unsigned int> m_madeElements;
    MDGModifier m_modifier;
    bool m_measured;
};

#endif
